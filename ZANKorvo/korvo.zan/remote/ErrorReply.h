#pragma once
// The remote session's answer to a request it cannot serve: the protocol's
// error message, whose text says why.

#include <string>

namespace zimo {
class Server;
}

namespace KorvoZan::Internal {

// Sends an error message carrying `text` as the reply the server owes.
void replyWithError(zimo::Server& server, const std::string& text);

}  // namespace KorvoZan::Internal
