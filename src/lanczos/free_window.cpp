/* Free-free structures and frequency windows: runs of shifted_lanczos,
 * each proved by Sturm counts.
 *   P          the pencil (K positive semi-definite with req.free)
 *   req        free, and the window lo ≤ λ ≤ hi
 *   neig       wanted pairs at most
 *   steps      in: the step limit of each run; out: all runs' steps,
 *              negated when a limit stopped one
 *   tolerance, threads   as block_lanczos
 *   nconv, lambda, modes out: the pairs, λ ascending, unit-length modes
 *              (stride nconv)
 *   why        out: the counts, the shifts, the deciding run
 * A free call first counts the eigenvalues below rigid_threshold·scale
 * (scale = ‖K‖₁/‖M‖₁). With r > 0 of them, a run at σ = −free_shift·scale
 * finds those r (its Sturm count is at the threshold), and the next runs
 * are kept M-orthogonal to them: at that σ their θ = 1/|σ| is far the
 * largest of the operator, and inside one projected problem its rounding
 * would swamp the θ of the elastic pairs. The elastic pairs run at minus
 * half the first elastic eigenvalue the rigid run estimated (the factor
 * at the rigid run's σ is nearly singular; its rounding held residuals
 * up on hard pencils), or at the rigid run's σ when that is farther.
 * A window first counts below lo and below hi; fewer below hi than below
 * lo means a pivot of rounding passed its test, and refuses the pencil.
 * With both bounds it is cut into slices of about slice_pairs eigenvalues
 * by further counts; each slice [a, z] is solved by a run at its centre
 * for the pairs nearest to it (by |θ|, on both sides), which are exactly
 * the slice's when the run finds as many inside [a, z] as the counts say:
 * two counts prove each slice. The eigenvalues within clear_margin of the
 * centre are found first and locked (their θ would swamp the rest); the
 * lowest slice from 0 runs at σ = 0, or at the free shift with the rigid
 * modes locked.
 * Without an upper bound, the runs go up from lo, slice_pairs pairs at
 * most each: a slice after the first works at a shift in the widest gap
 * among its predecessor's top pairs, so that no eigenvalue sits close to
 * it, and its factor's count must equal the pairs found so far (else it
 * falls back to the previous Sturm check's shift, whose count is proved);
 * the first shift keeps clear of eigenvalues by moving down from lo, and
 * the pairs between it and lo are left out by their count. */
#include "lanczos.h"

#include <cmath>

#include "base/base.h"
#include "block_work.h"

namespace torvak {

namespace {

/* Pairs per slice of a window at most: shift-invert converges fast for the
 * pairs near its shift, slowly far above it */
constexpr int32_t slice_pairs = 40;
/* A bound of a window on an eigenvalue to rounding moves outward by
 * bound_nudge, relative, at most bound_attempts times; the rigid count's
 * threshold doubles instead */
constexpr int32_t bound_attempts = 6;
constexpr double bound_nudge = 1e-7;

/* The first shift of a window: clear of eigenvalues by clear_margin,
 * relative, on both sides, else moved down from lo by shift_drop in turn */
constexpr double clear_margin = 1e-5;
constexpr int32_t shift_moves = 4;
constexpr double shift_drop[shift_moves] = {1e-3, 1e-2, 3e-2, 1e-1};
/* Counts at most that cut a slice of a window */
constexpr int32_t cut_trials = 8;
/* Pairs at the top of a slice among whose gaps the next shift is placed */
constexpr int32_t split_pairs = 6;

/* The pairs found so far (λ and column-major vectors, room for cap) and a
 * run's output (row-major, stride its count). */
struct collector {
    int64_t n;
    int32_t cap, have;
    double *lambda, *vec, *run_lambda, *run_modes, *locked;
    int32_t held, run_held; /* room of the collection and of a run */
};

/* λ and vectors (n rows each) with room for count pairs in place of *l
 * and *v, the first keep of them copied. Returns false when memory fails
 * (then nothing changes). */
bool regrow(double **l, double **v, int64_t n, int32_t count, int32_t keep)
{
    double *nl = static_cast<double *>(zero_alloc(count, sizeof(double)));
    double *nv = static_cast<double *>(zero_alloc(n * count, sizeof(double)));
    if (nl == nullptr || nv == nullptr) {
        zero_free(nl);
        zero_free(nv);
        return false;
    }
    for (int32_t j = 0; j < keep; j++)
        nl[j] = (*l)[j];
    for (int64_t p = 0; p < n * keep; p++)
        nv[p] = (*v)[p];
    zero_free(*l);
    zero_free(*v);
    *l = nl;
    *v = nv;
    return true;
}

/* Room for `total` collected pairs and a run of `run` pairs, the pairs
 * collected kept. Returns false when memory fails. */
bool reserve(collector &c, int32_t total, int32_t run)
{
    if (total > c.held) {
        if (!regrow(&c.lambda, &c.vec, c.n, total, c.have))
            return false;
        c.held = total;
    }
    if (run > c.run_held) {
        if (!regrow(&c.run_lambda, &c.run_modes, c.n, run, 0))
            return false;
        c.run_held = run;
    }
    return true;
}

void release(collector &c)
{
    zero_free(c.lambda);
    zero_free(c.vec);
    zero_free(c.run_lambda);
    zero_free(c.run_modes);
    zero_free(c.locked);
}

/* The first count of a run's got pairs join the collection. */
void take_pairs(collector &c, int32_t got, int32_t count)
{
    for (int32_t j = 0; j < count; j++) {
        c.lambda[c.have + j] = c.run_lambda[j];
        double *v = c.vec + static_cast<int64_t>(c.have + j) * c.n;
        for (int64_t r = 0; r < c.n; r++)
            v[r] = c.run_modes[r * got + j];
    }
    c.have = c.have + count;
}

/* The run's pairs from index skip on move to the front of its output
 * (stride got becomes got − skip). */
void shift_pairs(collector &c, int32_t got, int32_t skip)
{
    if (skip <= 0)
        return;
    const int32_t left = got - skip;
    for (int32_t j = 0; j < left; j++)
        c.run_lambda[j] = c.run_lambda[j + skip];
    for (int64_t r = 0; r < c.n; r++)
        for (int32_t j = 0; j < left; j++)
            c.run_modes[r * left + j] = c.run_modes[r * got + skip + j];
}

/* Of a run's got pairs, those with a·(1 − clear_margin) ≤ λ ≤
 * z·(1 + clear_margin) close up at the front of its output (stride the
 * kept count): a slice's run whose check failed can return the pair
 * nearest its centre from outside the slice, even from outside the
 * window. Returns the kept count. */
int32_t keep_inside(collector &c, int32_t got, double a, double z)
{
    const double low = a * (1.0 - clear_margin), high = z * (1.0 + clear_margin);
    auto inside = [&](int32_t j) { return c.run_lambda[j] >= low && c.run_lambda[j] <= high; };
    int32_t kept = 0;
    for (int32_t j = 0; j < got; j++)
        kept = kept + (inside(j) ? 1 : 0);
    if (kept == got)
        return kept;
    /* Every value moves to a place at or before its own. */
    for (int64_t r = 0; r < c.n; r++) {
        int32_t q = 0;
        for (int32_t j = 0; j < got; j++)
            if (inside(j))
                c.run_modes[r * kept + q++] = c.run_modes[r * got + j];
    }
    int32_t q = 0;
    for (int32_t j = 0; j < got; j++)
        if (inside(j))
            c.run_lambda[q++] = c.run_lambda[j];
    return kept;
}

/* The shift of the next slice, after the slice's last `took` pairs were
 * collected: halfway across the widest gap among its top split_pairs pairs
 * and next (NaN: none known); the pairs above that gap are given back.
 * fallback: the check's shift, when no gap is usable. */
double next_shift(collector &c, int32_t took, double next, double fallback)
{
    /* At least the slice's first pair stays: every slice makes progress. */
    const int32_t top = c.have - 1;
    int32_t lowest = c.have - (took < split_pairs ? took : split_pairs) + 1;
    if (lowest < 1)
        lowest = 1;
    int32_t best = -1;
    double widest = 0.0;
    if (std::isfinite(next) && next > c.lambda[top]) {
        best = c.have;
        widest = (next - c.lambda[top]) / next;
    }
    for (int32_t j = top; j >= lowest; j--) {
        const double gap = (c.lambda[j] - c.lambda[j - 1]) / c.lambda[j];
        if (gap > 2.0 * widest) {
            best = j;
            widest = gap;
        }
    }
    if (best < 0 || !(widest > 0.0))
        return fallback;
    const double above = best == c.have ? next : c.lambda[best];
    const double sigma = c.lambda[best - 1] + 0.5 * (above - c.lambda[best - 1]);
    if (!(sigma > 0.0))
        return fallback;
    c.have = best;
    return sigma;
}

/* The settings every run shares and what the runs add up to. */
struct runner {
    const km_pencil &P;
    int32_t limit, taken;
    bool stopped;
    double tolerance;
    int32_t threads;
    int32_t rejected;
    spectrum_outcome *why;
};

/* One run at shift s for want pairs (block: 0 or the block width). */
int32_t run_at(runner &u, collector &c, const lanczos_shift &s, int32_t want, int32_t block,
               int32_t *got, lanczos_outcome *o, int32_t basis = 0)
{
    const lanczos_settings set = {block, basis, nullptr};
    int32_t steps = u.limit;
    if (u.why->nshift < spectrum_shifts)
        u.why->shift[u.why->nshift] = s.sigma;
    u.why->nshift = u.why->nshift + 1;
    const int32_t cause = shifted_lanczos(u.P, s, want, &steps, u.tolerance, u.threads, got,
                                          c.run_lambda, c.run_modes, o, &set);
    u.taken = u.taken + (steps < 0 ? -steps : steps);
    u.stopped = u.stopped || steps < 0;
    u.rejected = u.rejected + o->rejected;
    return cause;
}

/* A trusted count at sigma, moved by factor (nudged relative) while a pivot
 * is too small: 1 with the count and the shift used, 0 when none could be
 * trusted, −1 when interrupted or out of memory. */
int32_t count_near(const km_pencil &P, double *sigma, double tiny, double factor,
                   int32_t *count)
{
    for (int32_t attempt = 0; attempt < bound_attempts; attempt++) {
        const int32_t got = pencil_count(P, *sigma, tiny, count);
        if (got != 0)
            return got;
        if (attempt + 1 < bound_attempts) /* *sigma stays the last one tried */
            *sigma = *sigma * factor;
    }
    return 0;
}

/* Where K − σ·M is refused: a count that no nudge could trust means a
 * pivot too small at every shift nearby (a DOF with neither stiffness nor
 * mass, or rounding of a pencil many decades wide). The row and pivot of
 * that pivot into *refusal, by the factorisation that reports them with
 * the pivot test tiny (row −1 when it passes). Returns solver_refused,
 * solver_overflow when K − σ·M lies beyond the range of doubles (its rows'
 * sums, the pivot test's measure, overflow), or the cause of a failure. */
int32_t refuse_at(const km_pencil &P, double sigma, band_refusal *refusal,
                  double tiny = sturm_tiny_pivot)
{
    *refusal = {-1, 0.0};
    /* Where ‖K‖₁ + |σ|·‖M‖₁ is no double, the pivot test of a factor of
     * K − σ·M (relative to its rows' sums) fails for want of range, which
     * tells nothing of the pencil. */
    double norm_k = 0.0, norm_m = 0.0;
    if (!pencil_norms(P, &norm_k, &norm_m))
        return solver_no_memory;
    if (!std::isfinite(norm_k + std::fabs(sigma) * norm_m))
        return solver_overflow;
    if (P.sparse == nullptr) {
        double *work = static_cast<double *>(
            zero_alloc(static_cast<int64_t>(P.n) * P.hbw, sizeof(double)));
        if (work == nullptr)
            return solver_no_memory;
        int32_t negatives = 0;
        band_shifted_factor(P.K, P.M, P.n, P.hbw, P.hbw_m, sigma, tiny, work, &negatives,
                            refusal);
        zero_free(work);
    } else {
        int64_t negatives = 0, row = -1;
        double pivot = 0.0;
        const csc_view m = m_view(*P.sparse);
        if (sparse_factorise_shifted(P.factor, k_view(*P.sparse), &m, sigma, tiny, &negatives,
                                     &row, &pivot) < 0)
            return solver_no_memory;
        *refusal = {static_cast<int32_t>(row), pivot};
    }
    if (interrupt_latched())
        return solver_interrupted;
    return solver_refused;
}

/* Two trusted counts that contradict each other, fewer eigenvalues below
 * the higher shift z than below a: a pivot of one factor or the other is
 * rounding that passed the pivot test (K and M with a common null
 * direction to rounding, whose pivot is zero at every shift). Neither
 * count holds. The refusal names the weakest pivot, the first that a pivot
 * test made stricter a decade at a time refuses at either shift; at a test
 * of 1 the first row always fails (its pivot is its diagonal, part of its
 * row's magnitude). Returns solver_refused, or the cause of a failure. */
int32_t refuse_either(const km_pencil &P, double a, double z, band_refusal *refusal)
{
    const double at[2] = {a, z};
    for (double tiny = 10.0 * sturm_tiny_pivot;; tiny = tiny * 10.0)
        for (int32_t k = 0; k < 2; k++) {
            const int32_t cause = refuse_at(P, at[k], refusal, tiny > 1.0 ? 1.0 : tiny);
            if (cause != solver_refused || refusal->row >= 0 || tiny >= 1.0)
                return cause;
        }
}

/* A slice after pairs were found whose factor no nudge could make: the
 * pairs so far are returned, their count unchecked (o says so). */
int32_t unchecked_end(lanczos_outcome *o)
{
    o->refusal = {-1, 0.0};
    o->sturm = -1;
    o->sturm_ok = 0;
    return solver_done;
}

/* The cause of a failed count. */
int32_t count_failure() { return interrupt_latched() ? solver_interrupted : solver_no_memory; }

/* The eigenvalues within clear_margin of sigma, relative, by counts just
 * below and just above it (each moved outward while untrusted, into
 * *under and *over): *near is their number, −1 when a count could not be
 * trusted. Returns false when a count failed (count_failure says why). */
bool near_shift(const km_pencil &P, double sigma, double *under, double *over, int32_t *near)
{
    *under = sigma * (1.0 - clear_margin);
    *over = sigma * (1.0 + clear_margin);
    int32_t a = 0, z = 0;
    const int32_t ga = count_near(P, under, sturm_tiny_pivot, 1.0 - bound_nudge, &a);
    const int32_t gz = count_near(P, over, sturm_tiny_pivot, 1.0 + bound_nudge, &z);
    if (ga < 0 || gz < 0)
        return false;
    *near = ga == 1 && gz == 1 ? z - a : -1;
    return true;
}

/* The rigid run found its r pairs, but not all below the threshold: a
 * mode on the threshold, whose count and computed λ fall on either side of
 * it by rounding, or a mode the run missed. The pairs are the lowest r when
 * the count just above the highest of them (λ_top, nudged up while
 * untrusted) is r; *o receives that count in place of the threshold's.
 * That count lies as near zero as the threshold's, where K − σ·M is nearly
 * singular: its pivots are held to the same bound, rigid_tiny_pivot.
 * Returns solver_done, or the cause of a failed count. */
int32_t recheck_rigid(const km_pencil &P, double top, int32_t r, lanczos_outcome *o)
{
    double sigma = top > 0.0 ? top * (1.0 + 1e-6) : 0.0;
    if (!(sigma > 0.0))
        return solver_done;
    int32_t count = 0;
    const int32_t got = count_near(P, &sigma, rigid_tiny_pivot, 1.0 + bound_nudge, &count);
    if (got < 0)
        return count_failure();
    if (got == 1) {
        /* Either way the check is now the one above the pairs returned. */
        o->sturm = count;
        o->below = r;
        o->sigma = sigma;
        o->sturm_ok = count == r ? 1 : 0;
    }
    return solver_done;
}

void clear(spectrum_outcome *why)
{
    *why = spectrum_outcome{};
    why->run.refusal = {-1, 0.0};
    why->run.sturm = -1;
    why->run.next = NAN;
    why->rigid = -1;
    why->count_lo = why->count_hi = -1;
    why->in_window = -1;
}

/* The upper bound z of the slice of a window from a (na eigenvalues below
 * it): at most the window's top (*z, *nz on entry), about
 * min(wanted, slice_pairs) eigenvalues by counts, the first guess from the
 * mean density of what is left. A step that reaches the top with no
 * eigenvalue found above a takes the rest whole: the eigenvalues left are
 * packed just below it (a cluster on the top to rounding), where empty
 * cuts would only creep up on them. Returns solver_done, or the cause of a
 * failed count. */
int32_t cut_slice(const km_pencil &P, double a, int32_t na, int32_t wanted, double *z,
                  int32_t *nz)
{
    const int32_t t = wanted < slice_pairs ? wanted : slice_pairs;
    const double top = *z;
    const int32_t ntop = *nz;
    if (*nz - na <= t + t / 2)
        return solver_done;
    double step = (top - a) * t / (*nz - na);
    for (int32_t trial = 0; trial < cut_trials; trial++) {
        double at = a + step;
        if (!(at < top)) {
            if (*nz == na) {
                *z = top;
                *nz = ntop;
            }
            return solver_done;
        }
        int32_t count = 0;
        const int32_t got = count_near(P, &at, sturm_tiny_pivot, 1.0 + bound_nudge, &count);
        if (got < 0)
            return count_failure();
        if (got == 0) {
            step = step * 1.5;
            continue;
        }
        *z = at;
        *nz = count;
        const int32_t inside = count - na;
        if (inside < (t + 1) / 2)
            step = step * 2.0;
        else if (inside > 2 * t)
            step = step * 0.5;
        else
            break;
    }
    return solver_done;
}

/* The count lowest eigenvalues, all at most z, by a run at sigma (0, or
 * below zero with the nlock rigid modes locked, which count among them),
 * proved by that count; only pairs at most z are kept.
 * *o receives the run. Returns the solver_cause. */
int32_t solve_bottom(runner &u, collector &c, double sigma, int32_t nlock, int32_t count,
                     double z, bool reuse, lanczos_outcome *o)
{
    if (!reserve(c, count, count - nlock))
        return solver_no_memory;
    lanczos_shift s = {sigma,
                       nlock > 0 ? c.locked : nullptr,
                       nlock,
                       NAN,
                       sturm_tiny_pivot,
                       sturm_tiny_pivot,
                       sigma < 0.0 ? 1 : 0};
    s.band_check = 1;
    s.reuse = nlock > 0 && reuse ? 1 : 0;
    s.band_lo = -INFINITY;
    s.band_hi = z;
    s.band_count = count;
    int32_t got = 0;
    const int32_t cause = run_at(u, c, s, count - nlock, 0, &got, o);
    if (cause == solver_done) {
        /* A run that missed one of its pairs returns the next one above z
         * in its place: that one is outside the slice, and the check has
         * failed. */
        const int32_t kept = keep_inside(c, got, -INFINITY, z);
        if (kept < got)
            o->sturm_ok = 0;
        take_pairs(c, kept, kept);
    }
    return cause;
}

/* Sorts the collected pairs from index first on by λ ascending. */
void sort_from(collector &c, int32_t first)
{
    for (int32_t j = first + 1; j < c.have; j++)
        for (int32_t i = j; i > first && c.lambda[i - 1] > c.lambda[i]; i--) {
            const double t = c.lambda[i];
            c.lambda[i] = c.lambda[i - 1];
            c.lambda[i - 1] = t;
            double *x = c.vec + static_cast<int64_t>(i) * c.n, *y = x - c.n;
            for (int64_t r = 0; r < c.n; r++) {
                const double v = x[r];
                x[r] = y[r];
                y[r] = v;
            }
        }
}

/* The count eigenvalues in [a, z] by runs at the slice's centre for the
 * pairs nearest to it: first those within clear_margin of the centre (by
 * counts on both sides), which are then locked, so that their huge θ stays
 * out of the projected problem of the rest. *o receives the deciding run.
 * Returns the solver_cause. */
int32_t solve_slice(runner &u, collector &c, double a, double z, int32_t count,
                    lanczos_outcome *o)
{
    double sigma = a + 0.5 * (z - a);
    double under = 0.0, over = 0.0;
    int32_t near = 0;
    if (!near_shift(u.P, sigma, &under, &over, &near))
        return count_failure();
    if (near >= count)
        near = 0;
    /* An eigenvalue on σ to rounding has a θ that swamps the rest:
     * off it by bound_nudge, still nearest of all. */
    if (near > 0)
        sigma = sigma * (1.0 + bound_nudge);
    if (!reserve(c, c.have + count, count))
        return solver_no_memory;
    const int32_t first = c.have;
    double *locked = nullptr;
    int32_t nlock = 0, cause = solver_done;
    for (int32_t part = near > 0 ? 0 : 1; part < 2 && cause == solver_done; part++) {
        lanczos_shift s = {sigma, locked, nlock, NAN, sturm_tiny_pivot, sturm_tiny_pivot, 0};
        s.nearest = 1;
        s.band_lo = part == 0 ? under : a;
        s.band_hi = part == 0 ? over : z;
        s.band_count = part == 0 ? near : count;
        const int32_t want = part == 0 ? near : count - nlock;
        int32_t got = 0;
        lanczos_outcome r = {};
        cause = run_at(u, c, s, want, 0, &got, &r);
        /* σ on an eigenvalue to rounding: a little higher, also where the
         * run for the pairs near it missed one (a double on the centre,
         * whose θ rounding swamps). */
        auto on_eigenvalue = [&]() {
            return cause == solver_refused ||
                   (part == 0 && cause == solver_done && r.sturm_ok == 0);
        };
        for (int32_t attempt = 0; on_eigenvalue() && attempt < bound_attempts; attempt++) {
            sigma = sigma * (1.0 + bound_nudge);
            s.sigma = sigma;
            cause = run_at(u, c, s, want, 0, &got, &r);
        }
        if (cause == solver_done) {
            const int32_t kept = keep_inside(c, got, a, z);
            if (kept < got)
                r.sturm_ok = 0;
            got = kept;
        }
        *o = r;
        if (cause != solver_done)
            break;
        take_pairs(c, got, got);
        if (r.sturm_ok == 0)
            break;
        if (part == 0) {
            locked = static_cast<double *>(zero_alloc(c.n * (got + 1), sizeof(double)));
            if (locked == nullptr) {
                cause = solver_no_memory;
                break;
            }
            for (int64_t p = 0; p < c.n * got; p++)
                locked[p] = c.run_modes[p];
            pencil_m_normalise(u.P, locked, got, locked + c.n * got);
            nlock = got;
        }
    }
    zero_free(locked);
    sort_from(c, first);
    return cause;
}

} // namespace

int32_t spectrum_lanczos(const km_pencil &P, const spectrum_request &req, int32_t neig,
                         int32_t *steps, double tolerance, int32_t threads, int32_t *nconv,
                         double *lambda, double *modes, spectrum_outcome *why)
{
    clear(why);
    *nconv = 0;
    const int64_t n = P.n;
    if (n < 1)
        return solver_no_rows;
    const int32_t cap = neig < P.n ? neig : P.n;
    if (cap < 1)
        return solver_vectors_lost;
    const double scale = pencil_scale(P);
    const bool free = req.free != 0 && scale > 0.0;
    const double below = free ? -free_shift * scale : 0.0;

    /* The counts that bound the answer. */
    int32_t rigid = -1;
    double tau = rigid_threshold * scale;
    if (free) {
        int32_t count = 0;
        const int32_t got = count_near(P, &tau, rigid_tiny_pivot, 2.0, &count);
        if (got < 0)
            return count_failure();
        rigid = got == 1 ? count : -1;
        why->rigid = rigid;
    }
    /* With free, a lower bound at or below the rigid threshold is zero. */
    /* The ends move outward by window_margin: left exactly on an
     * eigenvalue, a count could leave it out while its computed value falls
     * inside, and a slice's pairs nearest its centre then took it in place
     * of the one at the other end. */
    const double lo = free && req.lo <= tau ? 0.0 : req.lo * (1.0 - window_margin);
    double sigma = below, hi_bound = req.hi * (1.0 + window_margin);
    int32_t need = cap, count_lo = 0;
    if (req.windowed) {
        if (lo > 0.0) {
            sigma = lo;
            const int32_t got =
                count_near(P, &sigma, sturm_tiny_pivot, 1.0 - bound_nudge, &count_lo);
            if (got < 0)
                return count_failure();
            if (got == 0)
                return refuse_at(P, sigma, &why->run.refusal);
        }
        why->count_lo = count_lo;
        if (std::isfinite(req.hi)) {
            double &hi = hi_bound;
            int32_t count_hi = 0;
            /* With free, a window that ends below the rigid threshold
             * holds the zero frequencies only. */
            int32_t got = 1;
            if (free && hi <= tau && rigid >= 0)
                count_hi = rigid;
            else
                got = count_near(P, &hi, sturm_tiny_pivot, 1.0 + bound_nudge, &count_hi);
            if (got < 0)
                return count_failure();
            if (got == 0) {
                const int32_t cause = refuse_at(P, hi, &why->run.refusal);
                /* K − σ·M beyond the range of doubles: the end lies above
                 * every eigenvalue the pencil can hold, as Inf does. */
                const bool beyond =
                    cause == solver_overflow ||
                    (cause == solver_refused && !std::isfinite(why->run.refusal.pivot));
                if (!beyond)
                    return cause;
                why->run.refusal = {-1, 0.0};
                hi = INFINITY;
            } else if (count_hi < count_lo) {
                why->count_lo = -1;
                return refuse_either(P, sigma, hi, &why->run.refusal);
            } else {
                why->count_hi = count_hi;
                why->in_window = count_hi - count_lo;
                why->capped = why->in_window > cap ? 1 : 0;
                need = why->in_window < cap ? why->in_window : cap;
            }
        }
    }

    /* A window up to Inf holds at most the finite eigenvalues above lo,
     * which the DOFs that carry mass bound: a run asked for more than are
     * left above its shift finds no θ > 0 to settle and would go on to its
     * step limit. None left: the window is empty, its two counts equal. */
    bool to_top = false; /* need is every finite eigenvalue above lo */
    if (req.windowed && !std::isfinite(hi_bound)) {
        const int32_t finite = pencil_mass_count(P);
        const int32_t left = finite > count_lo ? finite - count_lo : 0;
        if (finite > 0 && left <= need) {
            need = left;
            to_top = true;
        }
        if (need == 0) {
            why->count_hi = count_lo;
            why->in_window = 0;
        }
    }

    /* The first shift of a window keeps clear of eigenvalues: one within
     * clear_margin of it, above or below, would have a θ so large that the
     * rounding of the projected problem swamps the others. It moves down
     * until the counts on both sides of it agree; the pairs between it and
     * lo are found and left out (skip). */
    int32_t skip = 0;
    const bool banded = req.windowed && why->count_hi >= 0;
    if (req.windowed && !banded && lo > 0.0 && need > 0) {
        for (int32_t attempt = 0; attempt <= shift_moves; attempt++) {
            double under = 0.0, over = 0.0;
            int32_t near = 0;
            if (!near_shift(P, sigma, &under, &over, &near))
                return count_failure();
            if (near == 0 || attempt == shift_moves)
                break;
            sigma = lo * (1.0 - shift_drop[attempt]);
        }
        if (sigma < lo) {
            int32_t at = 0;
            const int32_t got = count_near(P, &sigma, sturm_tiny_pivot, 1.0 - bound_nudge, &at);
            if (got < 0)
                return count_failure();
            if (got == 0)
                return refuse_at(P, sigma, &why->run.refusal);
            skip = count_lo - at;
        }
    }

    /* A run returns at most cap pairs, the rigid run all r; a slice of a
     * window asks for more room when it needs it. */
    const int32_t room = rigid > cap + skip ? rigid : cap + skip;
    collector c = {n, cap, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0};
    if (!reserve(c, cap, room)) {
        release(c);
        return solver_no_memory;
    }
    runner u = {P, *steps, 0, false, tolerance, threads, 0, why};
    lanczos_outcome o = {};
    int32_t cause = solver_done;
    int32_t nlock = 0;

    /* The rigid-body modes, when the window starts at zero. */
    if (free && rigid > 0 && sigma < 0.0 && need > 0) {
        lanczos_shift s = {below, nullptr, 0, tau, rigid_tiny_pivot, sturm_tiny_pivot, 1};
        s.check_count = rigid;
        const int32_t block = rigid < 2 || rigid > max_block ? 0 : rigid;
        int32_t got = 0;
        /* The rigid θ = 1/|σ| stand far above the rest: a basis a few
         * blocks deep settles them. */
        const int32_t b = block > 0 ? block : 8;
        cause = run_at(u, c, s, rigid, block, &got, &o, rigid + 1 + 2 * b);
        if (cause == solver_done && o.sturm_ok == 0 && got == rigid && got > 0)
            cause = recheck_rigid(P, c.run_lambda[got - 1], got, &o);
        if (cause == solver_done) {
            /* The locked vectors, and n doubles of work for their scaling. */
            c.locked = static_cast<double *>(zero_alloc(n * (got + 1), sizeof(double)));
            if (c.locked == nullptr) {
                cause = solver_no_memory;
            } else {
                for (int64_t p = 0; p < n * got; p++)
                    c.locked[p] = c.run_modes[p];
                pencil_m_normalise(P, c.locked, got, c.locked + n * got);
                nlock = got;
                take_pairs(c, got, got < need ? got : need);
                if (o.sturm_ok == 0 || got < rigid)
                    need = c.have; /* the deciding run has spoken */
            }
        }
    }

    /* The elastic pairs at a shift of their own: half the estimate of the
     * first elastic eigenvalue the rigid run saw below zero, no nearer to
     * zero than the rigid run's. K − σ·M is then far better conditioned,
     * which spares the elastic pairs the rounding of a nearly singular
     * factor, and their θ stand well apart. */
    double elastic = below;
    if (nlock > 0 && std::isfinite(o.beyond) && 0.5 * o.beyond > -below)
        elastic = -0.5 * o.beyond;
    if (sigma < 0.0)
        sigma = elastic;

    /* A window with both bounds: slices cut by counts, each solved at its
     * centre for the pairs nearest to it. */
    if (cause == solver_done && banded && c.have < need) {
        double a = lo > 0.0 ? sigma : (c.have > 0 ? tau : 0.0);
        int32_t na = lo > 0.0 ? count_lo : c.have;
        const int32_t nhi = why->count_hi;
        bool bottom = lo == 0.0;
        while (cause == solver_done && c.have < need && na < nhi) {
            double z = hi_bound;
            int32_t nz = nhi;
            cause = cut_slice(P, a, na, need - c.have, &z, &nz);
            if (cause != solver_done)
                break;
            if (nz > na && bottom) {
                /* The lowest slice: the lowest pairs above σ = 0 (or the
                 * negative shift, the rigid modes locked), as a plain call
                 * finds them. */
                cause = solve_bottom(u, c, free ? elastic : 0.0, free ? nlock : 0, nz, z,
                                     elastic == below, &o);
                if (cause != solver_done || o.sturm_ok == 0)
                    break;
            } else if (nz > na) {
                cause = solve_slice(u, c, a, z, nz - na, &o);
                if (cause == solver_refused && c.have > 0)
                    cause = unchecked_end(&o);
                if (cause != solver_done || o.sturm_ok == 0)
                    break;
            }
            a = z;
            na = nz;
            bottom = false;
        }
        need = c.have < need ? c.have : need;
    }

    /* The pairs above σ, a slice at a time. */
    double proved = NAN;
    bool fell_back = false, first = true;
    int32_t nudges = 0;
    while (cause == solver_done && !banded && c.have < need) {
        int32_t want = need - c.have;
        if (req.windowed && want > slice_pairs)
            want = slice_pairs;
        const bool negative = sigma < 0.0;
        const lanczos_shift s = {sigma,
                                 negative && nlock > 0 ? c.locked : nullptr,
                                 negative ? nlock : 0,
                                 NAN,
                                 sturm_tiny_pivot,
                                 sturm_tiny_pivot,
                                 negative ? 1 : 0};
        int32_t got = 0;
        lanczos_outcome r = {};
        lanczos_shift t = s;
        t.reuse = negative && nlock > 0 && first && sigma == below ? 1 : 0;
        /* The last slice of a window that reaches the top of the spectrum:
         * no pair lies beyond its pairs to be settled. */
        t.top = to_top && want == need - c.have ? 1 : 0;
        cause = run_at(u, c, t, want + skip, 0, &got, &r);
        if (cause == solver_refused && sigma > 0.0 && nudges < bound_attempts) {
            /* σ on an eigenvalue to rounding: a little lower for the first
             * slice (the pairs below lo are left out by their count), a
             * little higher for a later one (whose shift lies inside a gap
             * of the pairs found). */
            nudges = nudges + 1;
            sigma = sigma * (first ? 1.0 - bound_nudge : 1.0 + bound_nudge);
            cause = solver_done;
            continue;
        }
        if (cause != solver_done) {
            o = r;
            if (cause == solver_refused && c.have > 0)
                cause = unchecked_end(&o);
            break;
        }
        /* Below σ must lie exactly the pairs found so far (and those below
         * lo); a shift halfway to the next pair that jumped one falls back
         * to the last proved shift once. The first slice's count tells how
         * many of its pairs lie below lo. */
        if (first && sigma > 0.0) {
            if (r.base != count_lo - skip) {
                o = r;
                o.sturm_ok = 0;
                o.sturm = r.base;
                o.below = count_lo;
                break;
            }
        }
        const int32_t expected = sigma < 0.0 ? 0 : count_lo + c.have;
        if (!first && sigma > 0.0 && r.base != expected) {
            if (!fell_back && !std::isnan(proved)) {
                fell_back = true;
                sigma = proved;
                continue;
            }
            o = r;
            o.sturm = r.base;
            o.below = expected;
            o.sturm_ok = 0;
            break;
        }
        fell_back = false;
        o = r;
        /* The pairs below lo are dropped; of the rest at most want. */
        const int32_t usable = got - skip > 0 ? got - skip : 0;
        const int32_t take = usable < want ? usable : want;
        if (first && skip > 0 && usable == 0 && got > 0 && r.sturm_ok != 0 && !u.stopped) {
            /* Only pairs below lo came back: one just below the first
             * shift can swamp the operator (its θ so large that the other
             * directions fall under rounding). The next run starts
             * halfway from the highest of them to the next eigenvalue,
             * which its count must show free of pairs above lo. */
            const double last = c.run_lambda[got - 1];
            const double beyond = std::isfinite(r.beyond) && r.beyond > last ? r.beyond : NAN;
            sigma = std::isnan(beyond) ? r.sigma : last + 0.5 * (beyond - last);
            if (!(sigma > last))
                sigma = r.sigma;
            proved = r.sigma;
            skip = 0;
            first = false;
            continue;
        }
        shift_pairs(c, got, skip);
        take_pairs(c, got - skip, take);
        const bool whole = got - skip >= want;
        skip = 0;
        first = false;
        /* A short slice (pairs held back near a bound on an eigenvalue)
         * is proved up to its last pair all the same: the next one goes
         * on from there. A failed check, or the step limit, ends it. */
        if (r.sturm_ok == 0 || take == 0 || u.stopped || c.have >= need)
            break;
        /* A short run goes on from its last pair too: the next one finds
         * none when none is left above (take 0 ends it). */
        /* The next shift: halfway across the widest of the gaps between
         * the slice's top pairs and the next settled one, the pairs above
         * it given back (the next slice finds them again, far from its
         * shift). */
        proved = r.sigma;
        const double next = whole && std::isfinite(r.next) ? r.next : NAN;
        sigma = next_shift(c, take, next, r.sigma);
    }

    if (cause == solver_done) {
        if (req.windowed && why->count_hi < 0)
            why->count_hi = o.sturm;
        if (free)
            for (int32_t j = 0; j < c.have; j++)
                c.lambda[j] = c.lambda[j] > 0.0 ? c.lambda[j] : 0.0;
        /* Ascending, as every result: a later run's pair can lie below an
         * earlier one's (a rigid one of a slice, made zero above). */
        sort_from(c, 0);
        const int32_t out = c.have < need ? c.have : need;
        for (int32_t j = 0; j < out; j++) {
            lambda[j] = c.lambda[j];
            const double *v = c.vec + static_cast<int64_t>(j) * n;
            for (int64_t r = 0; r < n; r++)
                modes[r * out + j] = v[r];
        }
        *nconv = out;
        *steps = u.stopped ? -u.taken : u.taken;
    }
    why->run = o;
    why->run.rejected = u.rejected;
    release(c);
    return cause;
}

} // namespace torvak
