#pragma once

#include <array>

namespace quendo::app {

// The switches of a client's options row (KZ1..KZ30), named by what they
// switch; the screens of the client master set them.
class ClientOptions
{
public:
    // KZ1: an amount typed without a comma is taken in cents.
    bool amountsWithoutComma() const { return flag(1); }
    void setAmountsWithoutComma(bool on) { setFlag(1, on); }
    // KZ2: a new line is offered the register's next voucher number.
    bool suggestsVoucherNumbers() const { return flag(2); }
    void setSuggestsVoucherNumbers(bool on) { setFlag(2, on); }
    // KZ3: the templates for cash lines are offered.
    bool usesLineTemplates() const { return flag(3); }
    void setUsesLineTemplates(bool on) { setFlag(3, on); }
    // KZ4: cash lines carry tax keys.
    bool taxKeys() const { return flag(4); }
    void setTaxKeys(bool on) { setFlag(4, on); }
    // KZ6: the tax key goes with each posting to the accounting.
    bool passesTaxKey() const { return flag(6); }
    void setPassesTaxKey(bool on) { setFlag(6, on); }
    // KZ7: a register may be closed outside its own period.
    bool allowsOtherPeriodClosing() const { return flag(7); }
    void setAllowsOtherPeriodClosing(bool on) { setFlag(7, on); }
    // KZ8: the statistical period dialog opens by itself during entry.
    bool opensStatisticsDialog() const { return flag(8); }
    void setOpensStatisticsDialog(bool on) { setFlag(8, on); }
    // KZ9: a receipt asks for the payer before it is printed.
    bool asksPayer() const { return flag(9); }
    void setAsksPayer(bool on) { setFlag(9, on); }

    // The switch KZ<number> (1..30) as stored.
    bool flag(int number) const { return m_flags.at(number); }
    void setFlag(int number, bool on) { m_flags.at(number) = on; }
    void clear() { m_flags.fill(false); }

    static constexpr int kCount = 30;

private:
    std::array<bool, kCount + 1> m_flags{};
};

} // namespace quendo::app
