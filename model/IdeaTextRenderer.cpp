/*
 * Keeps one unowned renderer pointer for the whole program; the preparing step does nothing unless
 * a renderer overrides it.
 */
#include "model/IdeaTextRenderer.h"

namespace {
IdeaTextRenderer *g_renderer = nullptr;
} // namespace

IdeaTextRenderer::~IdeaTextRenderer() = default;

void IdeaTextRenderer::prepareIdeaTexts(const QList<Idea *> &, const platform::CMetaDraw &) {}

IdeaTextRenderer *IdeaTextRenderer::instance() { return g_renderer; }

void IdeaTextRenderer::setInstance(IdeaTextRenderer *renderer) { g_renderer = renderer; }
