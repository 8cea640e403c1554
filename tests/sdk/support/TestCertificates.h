/*
 * Constructing the object does all the work: it runs openssl in a temporary folder, making each
 * authority before the server certificate that authority signs. The accessors run nothing and only
 * build paths into that folder. A failing openssl call throws out of the constructor, so an object
 * that exists has had all its commands succeed.
 */
#pragma once
// Certificates of one test run, made with the openssl program: a CA and an RSA 2048 server
// certificate it signed, and a second, untrusted CA with a server certificate of its own.

#include <stdexcept>
#include <string>

#include "tests/support/Command.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {

class TestCertificates {
public:
    TestCertificates() : m_folder("sdkcerts")
    {
        MakeAuthority("ca", "Quelto Test CA");
        MakeServer("ca", "server");
        MakeAuthority("untrusted", "Stranger CA");
        MakeServer("untrusted", "stranger");
    }

    std::string CaFile() const { return m_folder.File("ca.pem"); }
    std::string ServerCertificate() const { return m_folder.File("server.pem"); }
    std::string ServerKey() const { return m_folder.File("server.key"); }
    std::string UntrustedCaFile() const { return m_folder.File("untrusted.pem"); }
    std::string StrangerCertificate() const { return m_folder.File("stranger.pem"); }
    std::string StrangerKey() const { return m_folder.File("stranger.key"); }
    const std::string& Folder() const { return m_folder.Path(); }

private:
    // Runs the command inside the folder, so the bare file names in the callers land there. The
    // folder's path stands in single quotes and must hold none itself. Error output is joined to
    // the normal output so that the exception can show why openssl failed.
    void Run(const std::string& command)
    {
        std::string output;
        if (RunCommand("cd '" + m_folder.Path() + "' && " + command + " 2>&1", output) != 0)
            throw std::runtime_error("openssl failed: " + command + "\n" + output);
    }
    void MakeAuthority(const std::string& name, const std::string& subject)
    {
        Run("openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -keyout " + name + ".key -out " + name +
            ".pem -subj '/CN=" + subject +
            "' -addext basicConstraints=critical,CA:TRUE -addext "
            "keyUsage=critical,keyCertSign,cRLSign");
    }
    // Makes a key and a request, then has the authority sign the request. It needs the authority's
    // .pem and .key to exist already. MakeServer("ca", "server") leaves server.key, server.csr and
    // server.pem.
    void MakeServer(const std::string& authority, const std::string& name)
    {
        Run("openssl req -newkey rsa:2048 -nodes -sha256 -keyout " + name + ".key -out " + name +
            ".csr -subj '/CN=appliance'");
        Run("openssl x509 -req -sha256 -days 2 -in " + name + ".csr -CA " + authority + ".pem -CAkey " + authority +
            ".key -CAcreateserial -out " + name + ".pem");
    }

    TempFolder m_folder;
};

}  // namespace ravelo::test
