// The Notify call of the notification service:
//   Notify(app_name s, replaces_id u, app_icon s, summary s, body s,
//          actions as, hints a{sv}, expire_timeout i) -> id u
#include "alert/notify.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace halyard::alert {

namespace {
// Long enough for a busy desktop, short enough that a hung service does
// not hold up the next tick for long.
constexpr int kAnswerTimeoutMs = 3000;
}  // namespace

bool SendNotification(const std::string& summary, const std::string& body, bool critical) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                                                       "/org/freedesktop/Notifications",
                                                       "org.freedesktop.Notifications", "Notify");
    QVariantMap hints;
    hints.insert("urgency", QVariant::fromValue(static_cast<uchar>(critical ? 2 : 1)));
    call << QString("halyard-alert") << static_cast<uint>(0) << QString()
         << QString::fromStdString(summary) << QString::fromStdString(body) << QStringList()
         << hints << static_cast<int>(-1);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kAnswerTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace halyard::alert
