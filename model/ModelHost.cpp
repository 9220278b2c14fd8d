/*
 * Resolves the host on every call, so a newly installed one takes effect at once.
 */
#include "model/ModelHost.h"

#include "model/BasicModelHost.h"

namespace {

ModelHost *g_host = nullptr;

ModelHost &defaultHost()
{
    // Built on first use without an installed host, then reused.
    static BasicModelHost host;
    return host;
}

} // namespace

ModelHost::~ModelHost() = default;

ModelHost &ModelHost::instance() { return g_host ? *g_host : defaultHost(); }

void ModelHost::setInstance(ModelHost *host) { g_host = host; }
