// A notification service for the tests of halyard-alert: it owns
// org.freedesktop.Notifications on the session bus it is started on and
// appends every notification to a file, one line each:
//   SUMMARY<TAB>BODY<TAB>URGENCY-TYPE<TAB>URGENCY
// (URGENCY-TYPE the D-Bus signature of the urgency hint, "y" for a byte).
// It prints "ready" once it owns the name.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

namespace {

class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    explicit NotificationServer(QString record) : record_(std::move(record)) {}

  public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout) {
        Q_UNUSED(app);
        Q_UNUSED(replaces);
        Q_UNUSED(icon);
        Q_UNUSED(actions);
        Q_UNUSED(timeout);
        const QVariant urgency = hints.value("urgency");
        const QString type = urgency.metaType().id() == QMetaType::UChar ? "y"
                             : urgency.isValid()                         ? urgency.typeName()
                                                                         : "none";
        QFile file(record_);
        if (file.open(QIODevice::Append)) {
            file.write((summary + "\t" + body + "\t" + type + "\t" +
                        QString::number(urgency.toInt()) + "\n")
                           .toUtf8());
        }
        return ++count_;
    }
    QStringList GetCapabilities() { return {"body"}; }

  private:
    QString record_;
    uint count_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: notification_server RECORD_FILE\n", stderr);
        return 2;
    }
    NotificationServer server(QString::fromLocal8Bit(argv[1]));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject("/org/freedesktop/Notifications", &server,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService("org.freedesktop.Notifications")) {
        std::fputs("notification_server: cannot own org.freedesktop.Notifications\n", stderr);
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    return application.exec();
}

#include "notification_server.moc"
