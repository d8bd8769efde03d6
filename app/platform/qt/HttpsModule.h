// The HTTPS module: the HTTP port on Qt Network, built as a loadable module (trevlin-https.so)
// that the program loads the first time it sends a request. Qt Network and the libraries it
// pulls in (Kerberos, proxy resolution) cost over a megabyte of resident memory from start-up
// on, for a feature used about once a day.
//
// This header is the whole contract between the program and the module: the options and the one
// entry point. Both are built from the same sources by the same compiler, so C++ types cross.
#pragma once

#include "platform/HttpClient.h"

#include <string>
#include <vector>

namespace trevlin {

struct QtHttpClientOptions {
    /// CA certificates (PEM text) trusted in addition to the system's store. Empty in the
    /// program; the tests put their freshly generated CA here.
    std::vector<std::string> extraCaCertificatesPem;
};

/// The module's file name, and the symbol of its entry point.
inline constexpr const char* httpsModuleFileName = "trevlin-https.so";
inline constexpr const char* httpsModuleEntryPoint = "trevlin_https_create_client";

/// The entry point: a new client on the thread that runs Qt's event loop; the caller owns it.
using HttpsModuleEntry = HttpClient* (*)(const QtHttpClientOptions& options);

} // namespace trevlin
