#pragma once

#include "loopbackserver.h"

#include "update/installercheck.h"
#include "update/updateassistant.h"
#include "update/updatedescription.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quendo::test {

// A program directory, a private directory, a release key and a loopback
// server offering version 1.0.10.0 of a small installer script that records
// its arguments.
class UpdateFixture : public ::testing::Test
{
protected:
    static constexpr const char *kInstalled = "1.0.9.0";

    UpdateFixture();

    QString programDir() const { return m_dir.path() + QStringLiteral("/Quendo Programm"); }
    QString privateDir() const { return m_dir.path() + QStringLiteral("/KASTMP"); }
    QString argumentsFile() const { return m_dir.path() + QStringLiteral("/argumente.txt"); }

    // The installer: a shell script writing its arguments, one a line.
    QByteArray installerBytes() const;
    // The description of the given installer bytes, signed with the release key.
    update::UpdateDescription describe(const QByteArray &installer, const QByteArray &secretKey = {}) const;
    // Signs the description again after a test changed it.
    void resign(update::UpdateDescription &description, const QByteArray &secretKey = {}) const;
    // Serves the description at /kasseupdate.ini and the installer at /setup.
    void publish(const update::UpdateDescription &description, const LoopbackServer::Response &installer);
    void publish() { publish(describe(installerBytes()), {200, "OK", installerBytes()}); }

    update::UpdateEnvironment environment() const;
    // Runs steps 1 and 2 of the assistant; true when the update is offered.
    bool checkAndCompare(update::UpdateAssistant &assistant);

    QTemporaryDir m_dir;
    LoopbackServer m_server;
    update::SigningKeyPair m_keys;
    QStringList m_started; // program and arguments of every start
    int m_freedUsers = 0;
};

} // namespace quendo::test
