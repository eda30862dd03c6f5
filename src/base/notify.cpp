/* The diagnostic hook. It has no effect; tests may observe the calls. */
#include "base.h"

static notify_event_observer event_observer = nullptr;
static notify_text_observer text_observer = nullptr;

void set_notify_observers(notify_event_observer on_event, notify_text_observer on_text)
{
    event_observer = on_event;
    text_observer = on_text;
}

void notify(int32_t code, int32_t a, int32_t b)
{
    if (event_observer != nullptr)
        event_observer(code, a, b);
}

void notify(const char *title, const char *text)
{
    if (text_observer != nullptr)
        text_observer(title, text);
}
