/* The diagnostic hook. It has no effect; tests may observe the calls. */
#include "base.h"

namespace torvak {

notify_event_observer notify_event_hook = nullptr;
static notify_text_observer text_observer = nullptr;

void set_notify_observers(notify_event_observer on_event, notify_text_observer on_text)
{
    notify_event_hook = on_event;
    text_observer = on_text;
}

void notify(const char *title, const char *text)
{
    if (text_observer != nullptr)
        text_observer(title, text);
}

} // namespace torvak
