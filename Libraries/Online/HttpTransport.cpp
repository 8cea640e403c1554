/*
 * Holds the cookie jar and the TLS configuration that transfers share, each in function-local
 * statics built on first use. The configuration is rebuilt only when the CA file named in the
 * settings changes.
 */
#include "Libraries/Online/HttpTransport.h"

#include <string>

#include <QCoreApplication>
#include <QNetworkCookieJar>
#include <QSslCertificate>

#include "Libraries/Online/OnlineSettings.h"
#include "framework/kernel/DebugPrint.h"

namespace ravelo {

// The application object must exist before the first call, because the jar's parent is taken then
// and never again.
QNetworkCookieJar& HttpCookieJar()
{
    // A child of the application, so that it goes with it; the application outlives every request.
    static QNetworkCookieJar* jar = new QNetworkCookieJar(QCoreApplication::instance());
    return *jar;
}

QSslConfiguration HttpSslConfiguration()
{
    static std::string loadedFile;
    static QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const std::string caFile = ReadOnlineSettings().m_caFile;
    if (caFile != loadedFile) {
        configuration = QSslConfiguration::defaultConfiguration();
        if (!caFile.empty()) {
            const QList<QSslCertificate> added = QSslCertificate::fromPath(QString::fromStdString(caFile));
            if (added.isEmpty())
                DebugPrint("HTTP: no CA certificate in %s\n", caFile.c_str());
            // Setting the list replaces the old one, so the added certificates are joined to the
            // default ones first.
            QList<QSslCertificate> all = configuration.caCertificates();
            all.append(added);
            configuration.setCaCertificates(all);
        }
        // Remembered even when no certificate was found, so the path is not read again, nor the
        // message repeated, until the setting changes.
        loadedFile = caFile;
    }
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

}  // namespace ravelo
