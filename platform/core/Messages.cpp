/*
 * Keeps one installed set of handlers in a function-local static. ShowMessage falls back to
 * standard error and AskYesNo to no when the matching handler is empty.
 */
#include "platform/core/Messages.h"

#include <cstdio>

namespace {

MessageHandlers& Handlers() {
    static MessageHandlers handlers;
    return handlers;
}

} // namespace

void InstallMessageHandlers(MessageHandlers handlers) {
    Handlers() = std::move(handlers);
}

void ShowMessage(const QString& text, const QString& caption) {
    if (Handlers().show) {
        Handlers().show(text, caption);
        return;
    }
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

bool AskYesNo(const QString& text) {
    return Handlers().ask ? Handlers().ask(text) : false;
}
