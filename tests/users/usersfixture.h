#pragma once

#include "app/shellfixture.h"

#include "app/datamodule.h"
#include "users/usermaster.h"

#include <memory>

namespace quendo::test {

// The installation with the administrator logged in on 9996 and a user
// master opened as the screen opens it.
class UsersTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(inst.isValid());
        session = inst.session();
        dataModule = std::make_unique<app::TDatamodule1>(session, prompts, sysLog);
    }

    std::unique_ptr<users::UserMaster> openMaster()
    {
        auto master = std::make_unique<users::UserMaster>(session, prompts, sysLog, *dataModule,
                                                          [] { return QDateTime(QDate(2024, 3, 15), QTime(9, 0)); });
        EXPECT_TRUE(master->open());
        return master;
    }

    // A user stored through the master, with password "pw-<kbz>".
    qint64 storeUser(const QString &kbz, const QString &name, const QString &vorname = {})
    {
        auto master = openMaster();
        EXPECT_TRUE(master->newUser());
        master->setField("NAME", name);
        master->setField("VORNAME", vorname);
        master->setField("KBZ", kbz);
        master->setPassword("pw-" + kbz, "pw-" + kbz);
        EXPECT_TRUE(master->ok()) << prompts.texts().join("|").toStdString();
        return userField(kbz, "INTNR").toLongLong();
    }

    app::SessionContext session;
    std::unique_ptr<app::TDatamodule1> dataModule;
};

} // namespace quendo::test
