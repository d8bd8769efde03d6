// Interning the backend's atoms.
#include "platform/x11/XcbAtoms.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace trevlin::x11 {

// Sends every intern request before waiting on any reply, so the requests share one round trip. A
// field whose reply fails keeps XCB_ATOM_NONE while the other fields are still filled.
bool Atoms::intern(xcb_connection_t* c) {
    struct Pending {
        xcb_atom_t* field;
        xcb_intern_atom_cookie_t cookie;
    };
    std::vector<Pending> pending;
// The atom's spelling serves as both field and name. `only_if_exists` is 0, so the server creates
// any atom it lacks.
#define TREVLIN_X11_ATOM_REQUEST(name)                                                             \
    pending.push_back({&name, xcb_intern_atom(c, 0, std::strlen(#name), #name)});
    TREVLIN_X11_ATOMS(TREVLIN_X11_ATOM_REQUEST)
#undef TREVLIN_X11_ATOM_REQUEST
    bool ok = true;
    for (auto& p : pending) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, p.cookie, nullptr);
        if (reply) {
            *p.field = reply->atom;
        } else {
            ok = false;
        }
        // Freeing a null reply is a no-op.
        std::free(reply);
    }
    return ok;
}

} // namespace trevlin::x11
