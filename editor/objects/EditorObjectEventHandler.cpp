/*
 * Defines the virtual destructor, so handlers can be deleted through this base.
 */
#include "EditorObjectEventHandler.h"

EditorObjectEventHandler::~EditorObjectEventHandler() = default;
