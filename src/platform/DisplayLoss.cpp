#include "DisplayLoss.h"

#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstring>

namespace brisko::platform {

namespace {
// A message handler is one per process; so are these.
std::function<void()> gLastWords;
QtMessageHandler gPrevious = nullptr;

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QByteArray text = message.toLocal8Bit();
    if (MeansDisplayLost(text.constData())) {
        static bool ending = false;
        if (!ending) {
            ending = true;
            std::fprintf(stderr, "%s\n", text.constData());
            if (gLastWords)
                gLastWords();
            std::fflush(nullptr);
            // Nothing of the display is left to clean up, and the plug-in would abort.
            ::_exit(0);
        }
    }
    if (gPrevious)
        gPrevious(type, context, message);
}
}  // namespace

bool MeansDisplayLost(const char* message) {
    for (const char* prefix : {"The X11 connection broke", "The Wayland connection broke"})
        if (std::strncmp(message, prefix, std::strlen(prefix)) == 0)
            return true;
    return false;
}

void OnDisplayLost(std::function<void()> lastWords) {
    gLastWords = std::move(lastWords);
    gPrevious = qInstallMessageHandler(Handle);
}

}  // namespace brisko::platform
