/* Names of the solver benchmarks, fingerprints of their results and the
 * summary of time ratios printed after the run.
 *   label    the case, e.g. "pass/n:20000/hbw:40/m:10"
 *   variant  "literal", "new" (with its thread count) or "lapack"
 *   values   a result of the benchmarked routine, count doubles; its bits
 *            are hashed, so that the summary can tell whether the new
 *            routines gave the literal ones' bits, and the literal and
 *            LAPACK results are kept to show how far apart they lie */
#include "bench.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include <unistd.h>

namespace {

std::map<std::string, uint64_t> &fingerprints()
{
    static std::map<std::string, uint64_t> table;
    return table;
}

std::map<std::string, std::vector<double>> &kept_values()
{
    static std::map<std::string, std::vector<double>> table;
    return table;
}

bool ends_with(const std::string &s, const char *tail)
{
    size_t len = std::strlen(tail);
    return s.size() >= len && s.compare(s.size() - len, len, tail) == 0;
}

/* Largest difference of LAPACK's result from the literal one, relative to
 * the literal result's largest magnitude; negative when either is missing. */
double lapack_difference(const std::string &label)
{
    const auto &kept = kept_values();
    auto a = kept.find(label + "/literal"), b = kept.find(label + "/lapack");
    if (a == kept.end() || b == kept.end() || a->second.size() != b->second.size())
        return -1.0;
    double diff = 0.0, size = 0.0;
    for (size_t i = 0; i < a->second.size(); i++) {
        diff = std::max(diff, std::fabs(a->second[i] - b->second[i]));
        size = std::max(size, std::fabs(a->second[i]));
    }
    return size > 0.0 ? diff / size : diff;
}

/* FNV-1a over the bytes of the values. */
uint64_t hash_bits(const double *values, size_t count)
{
    uint64_t h = 1469598103934665603ull;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(values);
    for (size_t i = 0; i < count * sizeof(double); i++)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

/* Splits "<label>/<variant>" at the variant. */
bool split_name(const std::string &name, std::string &label, std::string &variant)
{
    for (const char *v : {"/literal", "/new/", "/lapack"}) {
        size_t at = name.find(v);
        if (at != std::string::npos) {
            label = name.substr(0, at);
            variant = name.substr(at + 1);
            return true;
        }
    }
    return false;
}

} // namespace

std::string bench_name(const std::string &label, const char *variant, int32_t threads)
{
    if (std::strcmp(variant, "new") == 0)
        return label + "/new/threads:" + std::to_string(threads);
    return label + "/" + variant;
}

void record_result(const std::string &name, const double *values, size_t count)
{
    fingerprints()[name] = hash_bits(values, count);
    if (ends_with(name, "/literal") || ends_with(name, "/lapack"))
        kept_values()[name].assign(values, values + count);
}

ratio_reporter::ratio_reporter()
    : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular)
{}

void ratio_reporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs)
        if (!run.error_occurred && run.run_type == Run::RT_Iteration && run.iterations > 0)
            seconds_.emplace_back(run.run_name.function_name,
                                  run.real_accumulated_time / run.iterations);
    ConsoleReporter::ReportRuns(runs);
}

void ratio_reporter::print_summary() const
{
    /* Cases in the order they ran, the variants' times per case. */
    std::vector<std::string> labels;
    std::vector<std::string> variants;
    std::map<std::string, std::map<std::string, double>> table;
    for (const auto &entry : seconds_) {
        std::string label, variant;
        if (!split_name(entry.first, label, variant))
            continue;
        if (table.find(label) == table.end())
            labels.push_back(label);
        table[label][variant] = entry.second;
        bool known = false;
        for (const std::string &v : variants)
            known = known || v == variant;
        if (!known && variant != "new/threads:1")
            variants.push_back(variant);
    }
    if (labels.empty())
        return;

    std::printf("\nTime of each variant divided by the new routine's time on 1 thread\n"
                "(above 1: slower than the new routine; lapack = reference LAPACK/BLAS,\n"
                "serial; bits: the new results against the literal ones; lapack diff:\n"
                "largest difference of LAPACK's result from the literal one, relative)\n\n");
    std::printf("%-32s %12s", "case", "new 1t [ms]");
    for (const std::string &v : variants)
        std::printf(" %14s", v.c_str());
    std::printf("  %-9s  %s\n", "bits", "lapack diff");
    const std::map<std::string, uint64_t> &prints = fingerprints();
    for (const std::string &label : labels) {
        const std::map<std::string, double> &times = table.at(label);
        auto base = times.find("new/threads:1");
        if (base != times.end())
            std::printf("%-32s %12.3f", label.c_str(), 1e3 * base->second);
        else
            std::printf("%-32s %12s", label.c_str(), "-");
        for (const std::string &v : variants) {
            auto t = times.find(v);
            if (t == times.end() || base == times.end())
                std::printf(" %14s", "-");
            else
                std::printf(" %14.2f", t->second / base->second);
        }
        /* Every new variant that ran against the literal one. */
        auto literal = prints.find(label + "/literal");
        const char *bits = "-";
        if (literal != prints.end()) {
            for (const auto &p : prints)
                if (p.first.compare(0, label.size() + 5, label + "/new/") == 0)
                    bits = p.second == literal->second
                               ? (std::strcmp(bits, "DIFFER") == 0 ? bits : "identical")
                               : "DIFFER";
        }
        double diff = lapack_difference(label);
        if (diff >= 0.0)
            std::printf("  %-9s  %.1e\n", bits, diff);
        else
            std::printf("  %-9s  -\n", bits);
    }
    std::fflush(stdout);
}

int run_with_summary(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_summary();
    benchmark::Shutdown();
    return 0;
}
