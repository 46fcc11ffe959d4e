/*
 * Counts the pointer hides on an X display over a connection of its own: it lists the server's
 * clients, then asks for each client's resource counts by type. Types arrive as atoms, so a type's
 * name is looked up once and the verdict kept for the rest of the call.
 */
#include "support/PointerHides.h"

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace testsupport {

int cursorHideCount(const QString& display)
{
    const QByteArray name = display.toLocal8Bit();
    xcb_connection_t* c = xcb_connect(name.constData(), nullptr);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> guard(c, xcb_disconnect);
    // xcb_connect reports failure through an error state on the connection, so the pointer alone
    // tells nothing. The guard disconnects on this path too.
    if (!c || xcb_connection_has_error(c))
        return -1;
    xcb_res_query_clients_reply_t* clients = xcb_res_query_clients_reply(c, xcb_res_query_clients(c), nullptr);
    if (!clients)
        return -1;
    const std::unique_ptr<xcb_res_query_clients_reply_t, void (*)(void*)> clientsGuard(clients, std::free);
    std::map<xcb_atom_t, bool> isHideCount;
    int total = 0;
    for (auto it = xcb_res_query_clients_clients_iterator(clients); it.rem; xcb_res_client_next(&it)) {
        xcb_res_query_client_resources_reply_t* resources = xcb_res_query_client_resources_reply(
            c, xcb_res_query_client_resources(c, it.data->resource_base), nullptr);
        // A client without an answer is skipped and adds nothing to the total.
        if (!resources)
            continue;
        for (auto r = xcb_res_query_client_resources_types_iterator(resources); r.rem; xcb_res_type_next(&r)) {
            const xcb_atom_t type = r.data->resource_type;
            if (!isHideCount.count(type)) {
                xcb_get_atom_name_reply_t* atom = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, type), nullptr);
                const char* text = atom ? xcb_get_atom_name_name(atom) : nullptr;
                const int length = atom ? xcb_get_atom_name_name_length(atom) : 0;
                static const char wanted[] = "XFixesCursorHideCount";
                // Atom names carry a length and no terminator, so lengths are compared before
                // bytes; sizeof counts the closing zero, hence the minus one.
                isHideCount[type] = text && length == int(sizeof(wanted) - 1) && std::memcmp(text, wanted, length) == 0;
                std::free(atom);
            }
            if (isHideCount[type])
                total += int(r.data->count);
        }
        std::free(resources);
    }
    return total;
}

} // namespace testsupport
