/* Test helpers: capture of the report and of notify calls. */
#ifndef TORVAK_TEST_CAPTURE_H
#define TORVAK_TEST_CAPTURE_H

#include <cstdint>
#include <string>
#include <vector>

#include "base/base.h"

using namespace torvak;

/* Collects everything the report writes while it is alive. */
class report_capture {
  public:
    /* The text is shared by all instances, so a second capture started while one is alive empties
       what the first has collected. */
    report_capture() { text().clear(); set_report_writer(append); }
    ~report_capture() { set_report_writer(nullptr); }
    const std::string &str() const { return text(); }

  private:
    /* The writer is a plain function with no object passed to it, so the text it appends to has to
       be static. */
    static std::string &text()
    {
        static std::string t;
        return t;
    }
    static void append(const char *s) { text() += s; }
};

struct notify_event {
    int32_t code, a, b;
    /* Lets a test compare a whole list() with an expected vector by ==, order included. */
    bool operator==(const notify_event &o) const
    {
        return code == o.code && a == o.a && b == o.b;
    }
};

/* Records every notify call while it is alive. */
class notify_capture {
  public:
    notify_capture()
    {
        events().clear();
        texts().clear();
        set_notify_observers(on_event, on_text);
    }
    ~notify_capture() { set_notify_observers(nullptr, nullptr); }
    /* A reference to the shared list: the next notify_capture clears it, so copy it to compare two
       runs. */
    const std::vector<notify_event> &list() const { return events(); }
    const std::vector<std::string> &text_list() const { return texts(); }

  private:
    static std::vector<notify_event> &events()
    {
        static std::vector<notify_event> e;
        return e;
    }
    static std::vector<std::string> &texts()
    {
        static std::vector<std::string> t;
        return t;
    }
    static void on_event(int32_t code, int32_t a, int32_t b) { events().push_back({code, a, b}); }
    static void on_text(const char *title, const char *text)
    {
        /* Title "A" with text "b" is kept as "A|b"; the std::string makes + join the parts, which
           two char pointers could not. */
        texts().push_back(std::string(title) + "|" + text);
    }
};

#endif
