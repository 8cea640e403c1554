#pragma once
// What every transfer of the process shares (HttpExchange.h): one in-memory cookie jar, made on
// first use on the GUI thread and kept for the life of the application, and the TLS settings:
// the system's CAs plus the CA file of the installation (OnlineSettings.h). Certificate
// verification is never switched off.

#include <QSslConfiguration>

class QNetworkCookieJar;

namespace ravelo {

QNetworkCookieJar& HttpCookieJar();
QSslConfiguration HttpSslConfiguration();

}  // namespace ravelo
