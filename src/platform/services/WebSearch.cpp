/*
 * Builds the address of a search service's results page by percent-encoding the term's UTF-8 bytes
 * and appending them to the service's query prefix.
 */
#include "WebSearch.h"

#include <QUrl>

namespace brisko::desktop {

std::string SearchUrl(SearchService service, const std::string& term) {
    const QByteArray encoded = QUrl::toPercentEncoding(QString::fromUtf8(term));
    // Every service other than Google gets the eBay prefix.
    const char* base = service == SearchService::Google ? "https://www.google.com/search?q="
                                                        : "https://www.ebay.com/sch/i.html?_nkw=";
    return std::string(base) + encoded.toStdString();
}

}  // namespace brisko::desktop
