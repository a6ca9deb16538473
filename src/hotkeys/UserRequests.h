#pragma once

#include <functional>
#include <string>

namespace brisko {

/// The web searches that stand in for the search programs of the system directory.
enum class SearchService { Google, Ebay };

/// A limit of the desktop that an action ran into.
enum class DesktopNotice {
    NoMinimiseAll,  ///< the desktop lets programs not minimise all windows
};

/// What the system side asks of the user. The platform opens no windows of its own: the
/// program shows these in its own dialogs, in the chosen language. None of them blocks.
class UserRequests {
public:
    virtual ~UserRequests() = default;
    /// A message of the engine's own (MessageBoxA): a box titled "Brisko" with one OK button.
    virtual void showMessage(const std::string& text) = 0;
    /// Tells the user of a desktop's limit.
    virtual void showNotice(DesktopNotice notice) = 0;
    /// Asks for a search term; answer gets the trimmed term once the user confirms a non-empty
    /// one, and is never called when the user cancels.
    virtual void askSearchTerm(SearchService service,
                               std::function<void(const std::string& term)> answer) = 0;
};

}  // namespace brisko
