/* The sparse route of a Lanczos analysis against the band route on the same
 * models: the same K and M handed out, the same eigenpairs, the storage
 * storage_auto chooses, the ways out, memory failures and the interrupt. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "band/band.h"
#include "base/base.h"
#include "elements/elements.h"
#include "sparse/sparse.h"
#include "support/capture.h"
#include "support/scripted_poll.h"
#include "support/failure_probe.h"

using namespace torvak;

namespace {

#define SKIP_WITHOUT_CHOLMOD()                                                                 \
    if (sparse_available() == 0)                                                               \
    GTEST_SKIP() << "built without CHOLMOD"

/* The whole symmetric matrix in the host's compressed columns. */
struct host_form {
    std::vector<int64_t> jc, ir;
    std::vector<double> pr;
    bool operator==(const host_form &o) const
    {
        return jc == o.jc && ir == o.ir && pr.size() == o.pr.size() &&
               std::memcmp(pr.data(), o.pr.data(), pr.size() * sizeof(double)) == 0;
    }
};

/* What the keep hooks were given. */
struct kept_matrices {
    int32_t band_calls = 0, sparse_calls = 0, answer = 1;
    host_form K, M;
};

int32_t keep_band(void *context, const double *K, const double *M, int32_t n, int32_t hbw)
{
    kept_matrices *k = static_cast<kept_matrices *>(context);
    k->band_calls++;
    for (auto [a, out] : {std::pair<const double *, host_form *>{K, &k->K}, {M, &k->M}}) {
        const int64_t count = band_sparse_count(a, n, hbw);
        *out = {std::vector<int64_t>(n + 1), std::vector<int64_t>(count),
                std::vector<double>(count)};
        band_sparse_fill(a, n, hbw, out->jc.data(), out->ir.data(), out->pr.data());
    }
    return k->answer;
}

int32_t keep_sparse(void *context, const csc_view &K, const csc_view &M)
{
    kept_matrices *k = static_cast<kept_matrices *>(context);
    k->sparse_calls++;
    for (auto [a, out] : {std::pair<const csc_view *, host_form *>{&K, &k->K}, {&M, &k->M}}) {
        const int64_t count = sparse_full_count(*a);
        *out = {std::vector<int64_t>(a->n + 1), std::vector<int64_t>(count),
                std::vector<double>(count)};
        if (sparse_full_fill(*a, nullptr, out->jc.data(), out->ir.data(), out->pr.data()) == 0)
            return 0;
    }
    return k->answer;
}

/* A model and one analysis of it. */
struct fe_model {
    std::string name;
    int32_t ncoor = 0, ndof = 0, nenode = 0, nepar = 0, nnode = 0, nelem = 0;
    std::vector<double> xy;
    std::vector<int32_t> km, eltype;
    std::vector<double> ep, mk, sc;
    std::vector<int32_t> codes;
    std::vector<double> rho; /* empty: no density */
    int32_t rho_stride = 0;
    int32_t mass_kind = mass_consistent; /* of the density's element masses */

    int32_t n() const { return nnode * ndof; }
    void add(std::vector<int32_t> nodes, std::vector<double> params)
    {
        km.insert(km.end(), nodes.begin(), nodes.end());
        ep.insert(ep.end(), params.begin(), params.end());
        eltype.insert(eltype.end(), eltype_record, 0);
        nelem = nelem + 1;
    }
    void clear_loads()
    {
        mk.assign(n(), 0.0);
        sc.assign(n(), 0.0);
        codes.assign(nnode, 0);
    }
    model_view view() const
    {
        model_view m = {ncoor,     ndof,      nenode,    nepar,     nelem,
                        nnode,     xy.data(), km.data(), eltype.data(), ep.data(),
                        mk.data(), codes.data(), sc.data()};
        m.density = rho.empty() ? nullptr : rho.data();
        m.density_stride = rho_stride;
        return m;
    }
};

struct analysis_run {
    int32_t nconv = -1;
    analysis_info info = {};
    std::vector<double> lambda, modes, residual;
    kept_matrices kept;
};

/* info filled with values that the analysis must overwrite. */
analysis_info stale_info()
{
    analysis_info info = {};
    info.status = 77;
    info.nred = info.hbw = info.passes = 77;
    info.refused_row = 77;
    info.pivot = 77.0;
    info.storage = 77;
    info.factor_entries = -1.0;
    return info;
}

/* Lanczos with the given storage (and method), the keep hooks and the
 * residuals asked for. */
void analyse(const fe_model &m, int32_t neig, int32_t storage, analysis_run &r,
             int32_t method = method_lanczos, int32_t mass_normalise = 0)
{
    analysis_options opt = analysis_defaults;
    opt.method = method;
    opt.storage = storage;
    opt.tolerance = 1e-10;
    opt.mass_normalise = mass_normalise;
    opt.mass_kind = m.mass_kind;
    const int32_t room = std::max(1, std::min(neig, m.n()));
    r.lambda.assign(room, -1.0);
    r.modes.assign(static_cast<size_t>(m.n()) * room, -1.0);
    r.residual.assign(room, -1.0);
    r.info = stale_info();
    r.info.keep = keep_band;
    r.info.keep_sparse = keep_sparse;
    r.info.keep_context = &r.kept;
    r.info.residual = r.residual.data();
    report_capture quiet;
    r.nconv = eigen_analysis(neig, m.view(), r.lambda.data(), r.modes.data(), &opt, &r.info);
}

/* A plate of eight-node quadrilaterals (1416) of nx × ny cells, 0.5 × 0.4
 * each, its corner nodes slightly out of line; numbered across its short
 * side, or at random (a band as wide as the model). Clamped at x = 0, mass
 * from a density per element, nodal masses and a spring at the far corner. */
fe_model quad8_plate(int32_t nx, int32_t ny, bool shuffled)
{
    fe_model m;
    m.name = std::string("plate of ") + std::to_string(nx) + " x " + std::to_string(ny) +
             " quad8" + (shuffled ? ", numbered at random" : "");
    m.ncoor = 2;
    m.ndof = 2;
    m.nenode = 8;
    m.nepar = 3;
    const int32_t gx = 2 * nx + 1, gy = 2 * ny + 1;
    std::vector<int32_t> id(static_cast<size_t>(gx) * gy, 0);
    std::vector<double> grid_xy;
    for (int32_t ix = 0; ix < gx; ix++)
        for (int32_t iy = 0; iy < gy; iy++)
            if (ix % 2 == 0 || iy % 2 == 0) {
                id[static_cast<size_t>(ix) * gy + iy] = ++m.nnode;
                grid_xy.insert(grid_xy.end(), {0.25 * ix, 0.2 * iy + 0.003 * (ix % 4) * iy});
            }
    std::vector<int32_t> number(m.nnode); /* the model's number of grid node k + 1 */
    std::iota(number.begin(), number.end(), 1);
    if (shuffled) {
        std::mt19937 gen(4242);
        std::shuffle(number.begin(), number.end(), gen);
    }
    m.xy.assign(grid_xy.size(), 0.0);
    for (int32_t k = 0; k < m.nnode; k++) {
        m.xy[2 * (number[k] - 1)] = grid_xy[2 * k];
        m.xy[2 * (number[k] - 1) + 1] = grid_xy[2 * k + 1];
    }
    auto at = [&](int32_t ix, int32_t iy) {
        return number[id[static_cast<size_t>(ix) * gy + iy] - 1];
    };
    for (int32_t i = 0; i < nx; i++)
        for (int32_t j = 0; j < ny; j++) {
            const int32_t x0 = 2 * i, y0 = 2 * j;
            m.add({at(x0 + 2, y0 + 2), at(x0 + 2, y0), at(x0, y0 + 2), at(x0, y0),
                   at(x0 + 2, y0 + 1), at(x0, y0 + 1), at(x0 + 1, y0 + 2), at(x0 + 1, y0)},
                  {0.05, 7.0e4 * (1.0 + 0.01 * ((i + 2 * j) % 5)), 0.25});
            m.rho.push_back(2.7 + 0.05 * (i % 3));
        }
    m.rho_stride = 1;
    m.clear_loads();
    for (int32_t k = 0; k < m.nnode; k++) {
        const int32_t v = number[k] - 1;
        if (m.xy[2 * v] == 0.0)
            m.codes[v] = 12;
        m.mk[2 * v + 1] = 0.001 * (k % 5);
    }
    m.sc[2 * (at(gx - 1, 0) - 1) + 1] = 80.0;
    return m;
}

/* A plane frame of storeys × bays with consistent member mass (10020), the
 * base clamped, nodal masses on the floors and a spring at the roof. */
fe_model plane_frame(int32_t storeys, int32_t bays)
{
    fe_model m;
    m.name = "plane frame of " + std::to_string(storeys) + " storeys";
    m.ncoor = 2;
    m.ndof = 3;
    m.nenode = 2;
    m.nepar = 3;
    m.nnode = (storeys + 1) * (bays + 1);
    auto node = [&](int32_t s, int32_t b) { return s * (bays + 1) + b + 1; };
    for (int32_t s = 0; s <= storeys; s++)
        for (int32_t b = 0; b <= bays; b++)
            m.xy.insert(m.xy.end(), {4.0 * b + 0.2 * (s % 2), 3.0 * s});
    for (int32_t s = 0; s < storeys; s++) {
        for (int32_t b = 0; b <= bays; b++)
            m.add({node(s, b), node(s + 1, b)}, {2.0e4 * (1.0 + 0.05 * b), 4.0e6, 0.8});
        for (int32_t b = 0; b < bays; b++)
            m.add({node(s + 1, b), node(s + 1, b + 1)}, {3.0e4, 5.0e6, 1.2});
    }
    m.clear_loads();
    for (int32_t b = 0; b <= bays; b++)
        m.codes[node(0, b) - 1] = 123;
    for (int32_t v = bays + 1; v < m.nnode; v++)
        m.mk[3 * v] = 2.0 + 0.1 * (v % 7);
    m.sc[3 * (node(storeys, bays) - 1)] = 250.0;
    return m;
}

/* A cantilever of beams with consistent mass (10015), clamped at node 1. */
fe_model cantilever(int32_t nelem)
{
    fe_model m;
    m.name = "cantilever of " + std::to_string(nelem) + " beams";
    m.ncoor = 1;
    m.ndof = 2;
    m.nenode = 2;
    m.nepar = 2;
    m.nnode = nelem + 1;
    for (int32_t k = 0; k <= nelem; k++)
        m.xy.push_back(3.0 * k / nelem);
    for (int32_t e = 1; e <= nelem; e++)
        m.add({e, e + 1}, {2.0 + 0.001 * e, 0.5});
    m.clear_loads();
    m.codes[0] = 12;
    m.mk[m.n() - 2] = 0.2;
    return m;
}

/* Two plane truss bars along x; node 2 has no stiffness in y but a spring
 * of −5 there: row 1 of the reduced K, uncoupled, has the pivot −5 in any
 * order of factorisation. */
fe_model truss_with_negative_spring()
{
    fe_model m;
    m.name = "truss with a negative spring";
    m.ncoor = 2;
    m.ndof = 2;
    m.nenode = 2;
    m.nepar = 1;
    m.nnode = 3;
    m.xy = {0, 0, 1, 0, 2, 0};
    m.add({1, 2}, {10.0});
    m.add({2, 3}, {12.0});
    m.codes = {12, 0, 2};
    m.mk = {0, 0, 1, 1, 1, 0};
    m.sc = {0, 0, 0, -5.0, 0, 0};
    return m;
}

/* Mode j of a against mode j of b, both of n rows (stride nconv), up to
 * its sign. */
double mode_difference(const analysis_run &a, const analysis_run &b, int32_t n, int32_t j)
{
    const int32_t s = a.nconv;
    double dot = 0.0;
    for (int32_t i = 0; i < n; i++)
        dot += a.modes[static_cast<size_t>(i) * s + j] * b.modes[static_cast<size_t>(i) * s + j];
    const double sign = dot < 0.0 ? -1.0 : 1.0;
    double worst = 0.0;
    for (int32_t i = 0; i < n; i++)
        worst = std::fmax(worst, std::fabs(sign * a.modes[static_cast<size_t>(i) * s + j] -
                                           b.modes[static_cast<size_t>(i) * s + j]));
    return worst;
}

/* CHOLMOD's prediction of the factor of the model's reduced K. */
double predicted_factor_entries(const fe_model &m)
{
    std::vector<int64_t> rank(m.n());
    free_dof_ranks(m.codes.data(), m.nnode, m.ndof, rank.data());
    node_graph g = {};
    sparse_km a = {};
    EXPECT_EQ(build_node_graph(m.km.data(), m.eltype.data(), m.nelem, m.nenode, m.nnode, &g), 1);
    EXPECT_EQ(sparse_pattern(g, m.ndof, rank.data(), &a), 1);
    sparse_factor *f = sparse_analyse(k_view(a));
    const double entries = f != nullptr ? sparse_factor_entries(f) : -1.0;
    sparse_factor_free(f);
    sparse_km_free(&a);
    node_graph_free(&g);
    return entries;
}

TEST(SparseRoute, SameMatricesAndPairsAsTheBandRoute)
{
    SKIP_WITHOUT_CHOLMOD();
    struct route_case {
        fe_model m;
        int32_t neig, mass_normalise;
    };
    fe_model lumped = quad8_plate(16, 6, false);
    lumped.name += ", lumped";
    lumped.mass_kind = mass_lumped;
    const route_case cases[] = {
        {quad8_plate(30, 15, false), 12, 0},
        {lumped, 8, 0},
        {plane_frame(12, 6), 10, 0},
        {plane_frame(6, 3), 6, 1},
    };
    for (const route_case &c : cases) {
        SCOPED_TRACE(c.m.name + (c.mass_normalise ? ", mass-normalised" : ""));
        const int64_t live = alloc_live_count();
        analysis_run band, sparse;
        analyse(c.m, c.neig, storage_band, band, method_lanczos, c.mass_normalise);
        analyse(c.m, c.neig, storage_sparse, sparse, method_lanczos, c.mass_normalise);
        EXPECT_EQ(alloc_live_count(), live);
        const int32_t nred = free_dof_count(c.m.codes.data(), c.m.nnode, c.m.ndof);

        ASSERT_EQ(band.nconv, c.neig);
        ASSERT_EQ(sparse.nconv, c.neig);
        for (const analysis_run *r : {&band, &sparse}) {
            EXPECT_EQ(r->info.status, status_converged);
            EXPECT_EQ(r->info.nred, nred);
            EXPECT_EQ(r->info.sturm, r->nconv);
            EXPECT_EQ(r->info.rejected, 0);
        }
        EXPECT_EQ(band.info.storage, storage_band);
        EXPECT_EQ(sparse.info.storage, storage_sparse);
        EXPECT_EQ(sparse.info.hbw, band.info.hbw);
        EXPECT_EQ(sparse.info.nmass, band.info.nmass);
        EXPECT_EQ(band.info.factor_entries, static_cast<double>(nred) * band.info.hbw);
        EXPECT_EQ(sparse.info.factor_entries, predicted_factor_entries(c.m));

        /* K and M before the supports, each through its own hook. */
        EXPECT_EQ(band.kept.band_calls, 1);
        EXPECT_EQ(band.kept.sparse_calls, 0);
        EXPECT_EQ(sparse.kept.band_calls, 0);
        EXPECT_EQ(sparse.kept.sparse_calls, 1);
        EXPECT_EQ(sparse.kept.K.jc.size(), static_cast<size_t>(c.m.n()) + 1);
        EXPECT_TRUE(sparse.kept.K == band.kept.K) << "K";
        EXPECT_TRUE(sparse.kept.M == band.kept.M) << "M";

        for (int32_t j = 0; j < c.neig; j++) {
            SCOPED_TRACE(testing::Message() << "pair " << j);
            EXPECT_NEAR(sparse.lambda[j], band.lambda[j], 1e-10 * band.lambda[j]);
            EXPECT_LE(sparse.residual[j], sparse.info.residual_limit);
            if (j > 0) {
                ASSERT_GT(band.lambda[j], band.lambda[j - 1] * (1 + 1e-6)) << "a double pair";
            }
            double scale = 0.0;
            for (int32_t i = 0; i < c.m.n(); i++)
                scale = std::fmax(scale, std::fabs(band.modes[static_cast<size_t>(i) * c.neig + j]));
            EXPECT_LT(mode_difference(sparse, band, c.m.n(), j), 1e-6 * scale);
        }
        /* The rows of the supported DOFs in the expanded modes are zero. */
        std::vector<int64_t> rank(c.m.n());
        free_dof_ranks(c.m.codes.data(), c.m.nnode, c.m.ndof, rank.data());
        for (int32_t g = 0; g < c.m.n(); g++)
            for (int32_t j = 0; j < c.neig && rank[g] < 0; j++)
                EXPECT_EQ(sparse.modes[static_cast<size_t>(g) * c.neig + j], 0.0) << "DOF " << g;
    }
}

/* storage_auto keeps the band for a small model (a few hundred free DOFs,
 * however wide its band) and a long cantilever (a band of four: no sparse
 * factor can be smaller), and takes sparse storage for a larger plate
 * numbered at random, whose band is as wide as the model; the default
 * solver always runs on the band. Each choice gives the bits of the storage
 * chosen explicitly. */
TEST(SparseRoute, StorageAutoChoosesByTheFactor)
{
    SKIP_WITHOUT_CHOLMOD();
    struct auto_case {
        const char *name;
        fe_model m;
        int32_t neig, method, chosen;
    };
    const auto_case cases[] = {
        {"small plate", quad8_plate(6, 3, false), 5, method_lanczos, storage_band},
        {"small plate numbered at random", quad8_plate(6, 3, true), 5, method_lanczos,
         storage_band},
        {"long cantilever", cantilever(2000), 6, method_lanczos, storage_band},
        {"plate numbered at random", quad8_plate(20, 10, true), 6, method_lanczos,
         storage_sparse},
        {"the default solver, sparse storage asked", quad8_plate(6, 3, true), 3, method_inverse,
         storage_band},
    };
    for (const auto_case &c : cases) {
        SCOPED_TRACE(c.name);
        analysis_run automatic, explicit_run;
        const int32_t asked = c.method == method_inverse ? storage_sparse : storage_auto;
        analyse(c.m, c.neig, asked, automatic, c.method);
        analyse(c.m, c.neig, c.chosen, explicit_run, c.method);
        ASSERT_EQ(automatic.nconv, c.neig);
        EXPECT_EQ(automatic.info.status, status_converged);
        EXPECT_EQ(automatic.info.storage, c.chosen);
        ASSERT_EQ(explicit_run.nconv, c.neig);
        EXPECT_EQ(std::memcmp(automatic.lambda.data(), explicit_run.lambda.data(),
                              c.neig * sizeof(double)),
                  0);
        EXPECT_EQ(std::memcmp(automatic.modes.data(), explicit_run.modes.data(),
                              automatic.modes.size() * sizeof(double)),
                  0);
        EXPECT_EQ(automatic.info.factor_entries, explicit_run.info.factor_entries);
        EXPECT_EQ(automatic.kept.sparse_calls, c.chosen == storage_sparse ? 1 : 0);
        EXPECT_EQ(automatic.kept.band_calls, c.chosen == storage_band ? 1 : 0);
    }

    /* The plate numbered at random has the eigenvalues of the plate
     * numbered across. */
    analysis_run across, at_random;
    analyse(quad8_plate(20, 10, false), 6, storage_band, across);
    analyse(quad8_plate(20, 10, true), 6, storage_auto, at_random);
    ASSERT_EQ(across.nconv, 6);
    ASSERT_EQ(at_random.nconv, 6);
    EXPECT_GT(at_random.info.hbw, 10 * across.info.hbw);
    for (int32_t j = 0; j < 6; j++)
        EXPECT_NEAR(at_random.lambda[j], across.lambda[j], 1e-10 * across.lambda[j]) << j;
}

/* The ways out of the sparse route are those of the band route: the same
 * status, the refused row and its pivot, nothing returned or held. */
TEST(SparseRoute, WaysOutAreThoseOfTheBandRoute)
{
    SKIP_WITHOUT_CHOLMOD();
    fe_model held = cantilever(6);
    held.codes.assign(held.nnode, 12);
    fe_model massless = cantilever(6);
    massless.mk.assign(massless.n(), 0.0);
    for (size_t e = 1; e < massless.ep.size(); e += 2)
        massless.ep[e] = 0.0;
    struct way_case {
        const char *name;
        fe_model m;
        int32_t neig, status;
    };
    const way_case cases[] = {
        {"K refused", truss_with_negative_spring(), 1, status_not_positive_definite},
        {"every DOF supported", held, 2, status_no_free_dof},
        {"no pair wanted", cantilever(6), 0, status_no_vectors},
        {"no mass", massless, 2, status_vectors_lost},
    };
    for (const way_case &c : cases)
        for (int32_t storage : {int32_t(storage_band), int32_t(storage_sparse)}) {
            SCOPED_TRACE(testing::Message()
                         << c.name << (storage == storage_sparse ? ", sparse" : ", band"));
            const int64_t live = alloc_live_count();
            analysis_run r;
            analyse(c.m, c.neig, storage, r);
            EXPECT_EQ(alloc_live_count(), live);
            EXPECT_EQ(r.nconv, 0);
            EXPECT_EQ(r.info.status, c.status);
            EXPECT_EQ(r.info.passes, 0);
            if (c.status == status_not_positive_definite) {
                EXPECT_EQ(r.info.refused_row, 1);
                EXPECT_EQ(r.info.pivot, -5.0);
            } else {
                EXPECT_EQ(r.info.refused_row, -1);
            }
        }

    /* A keep hook that cannot keep the matrices ends the call. */
    analysis_options opt = analysis_defaults;
    opt.method = method_lanczos;
    opt.storage = storage_sparse;
    const fe_model m = cantilever(6);
    kept_matrices kept;
    kept.answer = 0;
    analysis_info info = stale_info();
    info.keep_sparse = keep_sparse;
    info.keep_context = &kept;
    info.residual = nullptr;
    std::vector<double> lambda(2), modes(static_cast<size_t>(m.n()) * 2);
    const int64_t live = alloc_live_count();
    {
        report_capture quiet;
        EXPECT_EQ(eigen_analysis(2, m.view(), lambda.data(), modes.data(), &opt, &info), 0);
    }
    EXPECT_EQ(alloc_live_count(), live);
    EXPECT_EQ(kept.sparse_calls, 1);
    EXPECT_EQ(info.status, status_no_memory);
    EXPECT_EQ(info.passes, 0);
}

/* Every allocation of the sparse route failing in turn, CHOLMOD's and the
 * kept matrices' included: the analysis ends as out of memory (as a failed
 * assembly where the element buffers of the assembly failed; those of the
 * kept matrices' second assembly are the kept matrices' memory) with
 * nothing returned or held.
 * CHOLMOD's analysis may get over a failure by itself, by another ordering:
 * then the pairs are those of the untroubled call. */
TEST(SparseRoute, EveryMemoryFailureEndsWithoutLeaks)
{
    SKIP_WITHOUT_CHOLMOD();
    const fe_model m = quad8_plate(4, 2, false);
    analysis_run clean;
    analyse(m, 4, storage_sparse, clean);
    ASSERT_EQ(clean.nconv, 4);
    ASSERT_EQ(clean.info.status, status_converged);
    int no_memory = 0;
    for (int k = 1;; k++) {
        SCOPED_TRACE(testing::Message() << "allocation " << k);
        const int64_t live = alloc_live_count();
        analysis_run r;
        bool hit = false, buffers = false;
        {
            notify_capture events;
            alloc_fail_at(k);
            analyse(m, 4, storage_sparse, r);
            hit = failure_reached(k);
            alloc_fail_at(0);
            /* The element buffers of the first assembly: no assembly began
             * before they failed. */
            bool began = false;
            for (const notify_event &e : events.list()) {
                began = began || e.code == notify_assembly_start;
                buffers = buffers ||
                          (!began && e == notify_event{notify_error, error_element_buffers, 0});
            }
        }
        EXPECT_EQ(alloc_live_count(), live);
        if (!hit) {
            EXPECT_EQ(r.nconv, 4);
            EXPECT_EQ(std::memcmp(r.lambda.data(), clean.lambda.data(), 4 * sizeof(double)), 0);
            break;
        }
        if (r.info.status == status_converged) {
            ASSERT_EQ(r.nconv, 4);
            for (int32_t j = 0; j < 4; j++)
                EXPECT_NEAR(r.lambda[j], clean.lambda[j], 1e-10 * clean.lambda[j]);
            continue;
        }
        EXPECT_EQ(r.nconv, 0);
        EXPECT_EQ(r.info.status, buffers ? status_assembly_failed : status_no_memory);
        no_memory += r.info.status == status_no_memory;
        if (HasFailure())
            break;
    }
    EXPECT_GT(no_memory, 10);
}

/* The poll is asked in the assembly (every assembly_poll elements), after
 * it and by the solver: a yes at any question ends the analysis as
 * interrupted, with nothing returned or held. */
TEST(SparseRoute, InterruptEndsTheAnalysis)
{
    SKIP_WITHOUT_CHOLMOD();
    const fe_model m = cantilever(assembly_poll + 76);
    int32_t questions = 0;
    {
        scripted_poll never(0);
        analysis_run r;
        analyse(m, 4, storage_sparse, r);
        ASSERT_EQ(r.nconv, 4);
        ASSERT_EQ(r.info.storage, storage_sparse);
        questions = never.asked();
    }
    ASSERT_GE(questions, 4);
    for (int32_t k : {1, 2, 3, questions / 2, questions}) {
        SCOPED_TRACE(testing::Message() << "yes at question " << k << " of " << questions);
        const int64_t live = alloc_live_count();
        analysis_run r;
        int32_t asked = 0;
        {
            scripted_poll poll(k);
            analyse(m, 4, storage_sparse, r);
            asked = poll.asked();
        }
        EXPECT_EQ(asked, k);
        EXPECT_EQ(alloc_live_count(), live);
        EXPECT_EQ(r.nconv, 0);
        EXPECT_EQ(r.info.status, status_interrupted);
        EXPECT_EQ(r.info.passes, 0);
        if (k == 1) {
            EXPECT_EQ(r.info.assembly_seconds, 0.0) << "the assembly was stopped";
            EXPECT_EQ(r.kept.sparse_calls, 0);
        }
    }
}

} // namespace
