// GLib's GIO beside Qt. GLib names a struct member "signals", which Qt defines as a
// keyword, so the keyword is set aside while GIO's headers are read.
#pragma once

#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")
