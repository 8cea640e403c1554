/*
 * Asks logind over the system bus for a lock against sleep and keeps the file descriptor it
 * answers with; failures come back as text for the caller to report.
 */
#include "server/desktop/SleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

namespace ravelo {

Expected<bool> CSleepInhibitor::Take(const std::string& who, const std::string& why)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return Unexpected("no system bus: " + bus.lastError().message().toStdString());
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QString::fromStdString(who) << QString::fromStdString(why)
         << QStringLiteral("block");
    // Bounded: a bus that does not answer must not hold the server's start.
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call, QDBus::Block, 5000);
    if (!reply.isValid())
        return Unexpected(reply.error().message().toStdString());
    // The descriptor is the lock: logind lifts it once every copy is closed. Storing it here keeps
    // it open after the reply is gone, and destroying this object releases it.
    m_lock = reply.value();
    return true;
}

}  // namespace ravelo
