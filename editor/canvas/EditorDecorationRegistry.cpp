/*
 * Keeps one shadow factory and one frame engine pointer for the whole process and answers the
 * canvas's requests from them. Both slots start out empty, so the lookups have a fallback: a null
 * generator, or a null image with the data of an unknown template.
 */
#include "EditorDecorationRegistry.h"

namespace {

struct Services {
    EditorDecorationRegistry::ShadowGeneratorFactory shadowFactory;
    EditorFrameRenderer *frameEngine = nullptr;
};

// Constructed on first use, so that a registration made while other static objects are initialised
// already finds it. Later accesses take no lock.
Services &services()
{
    static Services s;
    return s;
}

} // namespace

EditorShadowGenerator::EditorShadowGenerator(QObject *parent)
    : QObject(parent)
{
}

EditorShadowGenerator::~EditorShadowGenerator() = default;

EditorFrameRenderer::~EditorFrameRenderer() = default;

void EditorFrameRenderer::unknownFrame(QVariantMap &data)
{
    // All four keys are written, so a map reused from an earlier template keeps none of its
    // values.
    data.insert(QStringLiteral("frameRect"), QRectF());
    data.insert(QStringLiteral("cropRect"), QRectF());
    data.insert(QStringLiteral("zOrder"), 1);
    data.insert(QStringLiteral("backgroundFile"), QString());
}

void EditorDecorationRegistry::setShadowGeneratorFactory(ShadowGeneratorFactory factory)
{
    services().shadowFactory = std::move(factory);
}

EditorShadowGenerator *EditorDecorationRegistry::createShadowGenerator(QObject *parent)
{
    const ShadowGeneratorFactory &factory = services().shadowFactory;
    return factory ? factory(parent) : nullptr;
}

void EditorDecorationRegistry::setFrameEngine(EditorFrameRenderer *engine)
{
    services().frameEngine = engine;
}

EditorFrameRenderer *EditorDecorationRegistry::frameEngine()
{
    return services().frameEngine;
}

QImage EditorDecorationRegistry::frameImage(const QString &file, const QRectF &imageRect, bool render,
                                            QVariantMap &data)
{
    if (EditorFrameRenderer *engine = services().frameEngine)
        return engine->image(file, imageRect, render, data);
    EditorFrameRenderer::unknownFrame(data);
    return QImage();
}
