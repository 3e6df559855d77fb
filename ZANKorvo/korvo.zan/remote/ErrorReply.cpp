/*
 * Builds a zimo error message around the given text with the library's builder and sends it
 * through the server.
 */
#include "korvo.zan/remote/ErrorReply.h"

#include "zimo/ErrorMessageBuilder.h"
#include "zimo/Server.h"

namespace KorvoZan::Internal {

void replyWithError(zimo::Server& server, const std::string& text) {
    auto builder = zimo::ErrorMessageBuilder::builder();
    builder->withMessage(text);
    server.send(*builder->build());
}

}  // namespace KorvoZan::Internal
