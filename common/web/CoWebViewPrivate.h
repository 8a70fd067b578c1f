#pragma once

class QWebEngineView;

// The holder of the engine's view, for code that needs the engine itself.
class CoWebViewPrivate
{
public:
    QWebEngineView *view = nullptr;
};
