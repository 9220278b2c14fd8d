#include "model/IdeaTextRenderer.h"

namespace {
IdeaTextRenderer *g_renderer = nullptr;
} // namespace

IdeaTextRenderer::~IdeaTextRenderer() = default;

IdeaTextRenderer *IdeaTextRenderer::instance() { return g_renderer; }

void IdeaTextRenderer::setInstance(IdeaTextRenderer *renderer) { g_renderer = renderer; }
