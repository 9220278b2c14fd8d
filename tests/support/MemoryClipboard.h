#pragma once
// A clipboard in memory for the canvas's clipboard port: tests copy and paste
// without a display server, and read back exactly what was put there.
#include "platform/canvas/ClipboardPort.h"

#include <memory>

namespace testenv {

class MemoryClipboard final : public platform::canvas::ClipboardPort {
public:
    MemoryClipboard() { setInstance(this); }
    ~MemoryClipboard() override { setInstance(nullptr); }
    MemoryClipboard(const MemoryClipboard &) = delete;
    MemoryClipboard &operator=(const MemoryClipboard &) = delete;

    bool setContent(std::unique_ptr<QMimeData> content) override
    {
        m_content = std::move(content);
        return true;
    }
    const QMimeData *content() const override { return m_content.get(); }

private:
    std::unique_ptr<QMimeData> m_content;
};

} // namespace testenv
