// The HTTPS test server (tests/support/https_test_server.py) as a test fixture's member: started
// with a fresh test CA in a temporary folder, stopped by closing its standard input (and killed by
// its own process handle if it does not end), and the requests it received read back.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace trevlin::testing {

class HttpsTestServer {
public:
    struct Request {
        std::string method;
        std::string path;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        int port = 0;

        /// The first header of that name (any case); nothing when absent.
        std::optional<std::string> header(const std::string& name) const {
            const auto lower = [](std::string s) {
                for (char& c : s)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                return s;
            };
            for (const auto& [key, value] : headers) {
                if (lower(key) == lower(name)) return value;
            }
            return std::nullopt;
        }
    };

    /// Starts the server; empty with `error` set when it cannot (no python3 or openssl).
    static std::unique_ptr<HttpsTestServer> start(std::string& error) {
        auto server = std::unique_ptr<HttpsTestServer>(new HttpsTestServer);
        if (!server->folder_.isValid()) {
            error = "no temporary folder";
            return nullptr;
        }
        const QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty() || QStandardPaths::findExecutable("openssl").isEmpty()) {
            error = "python3 and openssl are needed for the HTTPS test server";
            return nullptr;
        }
        server->record_ = server->folder_.filePath("requests.jsonl");
        server->process_.setProgram(python);
        server->process_.setArguments(
            {QStringLiteral(TREVLIN_SOURCE_DIR) + "/tests/support/https_test_server.py", "--dir",
             server->folder_.path(), "--record", server->record_});
        server->process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server->process_.start();
        if (!server->process_.waitForStarted(10000)) {
            error = "the HTTPS test server did not start";
            return nullptr;
        }
        // Making the certificates takes a moment, longer on a busy machine.
        QByteArray line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!line.endsWith('\n') && std::chrono::steady_clock::now() < deadline) {
            if (server->process_.waitForReadyRead(500)) line += server->process_.readLine();
            if (server->process_.state() == QProcess::NotRunning) break;
        }
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() != 5 || fields[0] != "ready") {
            error = "the HTTPS test server did not get ready: " + line.toStdString();
            return nullptr;
        }
        server->httpsPort_ = fields[1].mid(6).toInt();
        server->wrongPort_ = fields[2].mid(6).toInt();
        server->httpPort_ = fields[3].mid(5).toInt();
        QFile ca(QString::fromUtf8(fields[4].mid(3)));
        if (!ca.open(QIODevice::ReadOnly)) {
            error = "no test CA";
            return nullptr;
        }
        server->caPem_ = ca.readAll().toStdString();
        return server;
    }

    ~HttpsTestServer() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }

    /// "https://127.0.0.1:PORT" + path: the certificate matches.
    std::string url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(httpsPort_) + path;
    }
    /// The same server under the name localhost: the certificate matches too, but it is another
    /// host as far as the redirect rules go.
    std::string localhostURL(const std::string& path) const {
        return "https://localhost:" + std::to_string(httpsPort_) + path;
    }
    /// A server whose certificate names wrong.example only.
    std::string wrongNameURL(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(wrongPort_) + path;
    }
    /// Plain http.
    std::string httpURL(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(httpPort_) + path;
    }

    const std::string& caPem() const { return caPem_; }

    /// Every request received so far, oldest first.
    std::vector<Request> requests() const {
        std::vector<Request> result;
        QFile file(record_);
        if (!file.open(QIODevice::ReadOnly)) return result;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            const auto json = nlohmann::json::parse(line.toStdString(), nullptr, false);
            if (!json.is_object()) continue;
            Request r;
            r.method = json.value("method", "");
            r.path = json.value("path", "");
            r.body = json.value("body", "");
            r.port = json.value("port", 0);
            for (const auto& pair : json["headers"]) {
                r.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
            }
            result.push_back(std::move(r));
        }
        return result;
    }

    /// The requests whose path begins with `prefix`.
    std::vector<Request> requestsTo(const std::string& prefix) const {
        std::vector<Request> found;
        for (auto& r : requests()) {
            if (r.path.rfind(prefix, 0) == 0) found.push_back(std::move(r));
        }
        return found;
    }

private:
    HttpsTestServer() = default;

    QTemporaryDir folder_;
    QString record_;
    QProcess process_;
    int httpsPort_ = 0;
    int wrongPort_ = 0;
    int httpPort_ = 0;
    std::string caPem_;
};

} // namespace trevlin::testing
