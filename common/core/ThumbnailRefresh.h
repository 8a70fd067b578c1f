#pragma once

#include <QString>

#include <functional>

// Tells the thumbnail engine that a file's content changed, so that the stored
// thumbnail of the file is made again. The engine lives in a library above this
// one: the program gives the handler at start-up; without one nothing happens.
// Any thread may call fileModified once the handler is set.
namespace ThumbnailRefresh {

using Handler = std::function<void(const QString &path)>;

// An empty handler removes the one set before.
void setHandler(Handler handler);
bool hasHandler();
void fileModified(const QString &path);

} // namespace ThumbnailRefresh
