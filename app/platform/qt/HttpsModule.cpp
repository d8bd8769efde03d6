// The entry point of the HTTPS module (see HttpsModule.h); only this symbol is exported.
#include "platform/qt/HttpsModule.h"

#include "platform/qt/QtHttpClient.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) trevlin::HttpClient*
trevlin_https_create_client(const trevlin::QtHttpClientOptions& options) {
    return new trevlin::QtHttpClient(options);
}

namespace trevlin {
// The signature above must stay the one the program calls through.
static_assert(std::is_same_v<decltype(&trevlin_https_create_client), HttpsModuleEntry>);
} // namespace trevlin
