/* K and M of finite-element models in compressed columns of their upper
 * triangle: the same entries as the band route to the bit, a pattern that
 * holds every entry the band holds, the host's form equal to the band's, and
 * a diagonal M by its diagonal. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "band/band.h"
#include "band/strip_mesh.h"
#include "base/base.h"
#include "elements/elements.h"
#include "sparse/sparse.h"
#include "support/failure_probe.h"

using namespace torvak;

namespace {

/* A model as the assembly reads it. */
struct fe_model {
    std::string name;
    int32_t ncoor = 0, ndof = 0, nenode = 0, nepar = 0, nnode = 0, nelem = 0;
    std::vector<double> xy;
    std::vector<int32_t> km, eltype;
    std::vector<double> ep, mk, sc;
    std::vector<int32_t> codes;
    std::vector<double> rho; /* empty: no element mass from a density */
    int32_t rho_stride = 0, mass = mass_consistent;
    int32_t refused = 0; /* elements their routine refuses */

    int64_t ndofs() const { return static_cast<int64_t>(nnode) * ndof; }
    /* Appends an element; record empty: type from the counts. */
    void add(std::vector<int32_t> nodes, std::vector<double> params,
             std::vector<int32_t> record = {})
    {
        nodes.resize(nenode, 0);
        params.resize(nepar, 0.0);
        record.resize(eltype_record, 0);
        km.insert(km.end(), nodes.begin(), nodes.end());
        ep.insert(ep.end(), params.begin(), params.end());
        eltype.insert(eltype.end(), record.begin(), record.end());
        nelem = nelem + 1;
    }
    void clear_loads()
    {
        mk.assign(ndofs(), 0.0);
        sc.assign(ndofs(), 0.0);
        codes.assign(nnode, 0);
    }
};

/* A strip of plane-stress triangles (1036) with a density, a bar (type 10)
 * from node 1 to the last node across the whole strip, clamped at x = 0 and
 * on a roller at the far bottom corner; nodal masses and springs on DOFs
 * free and supported. */
fe_model triangle_strip(const char *name, int32_t nx, int32_t ny, bool along, int32_t kind)
{
    const strip_mesh s = make_strip(nx, ny, true, along);
    fe_model m;
    m.name = name;
    m.ncoor = 2;
    m.ndof = 2;
    m.nenode = 3;
    m.nepar = 3;
    m.nnode = s.nnode;
    m.xy = s.xy;
    for (int32_t e = 0; e < s.nelem; e++)
        m.add({s.km[3 * e], s.km[3 * e + 1], s.km[3 * e + 2]},
              {0.1 + 0.001 * e, 2.0e3 * (1.0 + 0.0037 * e), 0.3});
    m.add({1, m.nnode}, {55.0}, {type_plane_truss, 2});
    m.clear_loads();
    for (int32_t v = 0; v < m.nnode; v++) {
        const double x = m.xy[2 * v], y = m.xy[2 * v + 1];
        if (x == 0.0)
            m.codes[v] = 12;
        if (x == nx && y == 0.0)
            m.codes[v] = 2;
        m.mk[2 * v] = 0.01 * (v % 5);
        m.mk[2 * v + 1] = 0.02 * (v % 3);
        if (v % 4 == 0)
            m.sc[2 * v + 1] = 54.3 * (1.0 + 0.3183 * v);
    }
    m.rho = {7.85};
    m.mass = kind;
    return m;
}

/* A plate of eight-node quadrilaterals (1416), nx × ny cells of 0.5 × 0.4,
 * numbered across its short side; a density per element, clamped at x = 0,
 * a spring at the far corner. */
fe_model quad8_plate(int32_t nx, int32_t ny)
{
    fe_model m;
    m.name = "plate of eight-node quadrilaterals";
    m.ncoor = 2;
    m.ndof = 2;
    m.nenode = 8;
    m.nepar = 3;
    const int32_t gx = 2 * nx + 1, gy = 2 * ny + 1;
    std::vector<int32_t> id(static_cast<size_t>(gx) * gy, 0);
    for (int32_t ix = 0; ix < gx; ix++)
        for (int32_t iy = 0; iy < gy; iy++)
            if (ix % 2 == 0 || iy % 2 == 0) {
                id[static_cast<size_t>(ix) * gy + iy] = ++m.nnode;
                m.xy.insert(m.xy.end(), {0.25 * ix, 0.2 * iy + 0.01 * ix * iy});
            }
    auto at = [&](int32_t ix, int32_t iy) { return id[static_cast<size_t>(ix) * gy + iy]; };
    for (int32_t i = 0; i < nx; i++)
        for (int32_t j = 0; j < ny; j++) {
            const int32_t x0 = 2 * i, y0 = 2 * j;
            m.add({at(x0 + 2, y0 + 2), at(x0 + 2, y0), at(x0, y0 + 2), at(x0, y0),
                   at(x0 + 2, y0 + 1), at(x0, y0 + 1), at(x0 + 1, y0 + 2), at(x0 + 1, y0)},
                  {0.05, 7.0e4, 0.25});
            m.rho.push_back(2.7 + 0.1 * (i + j));
        }
    m.rho_stride = 1;
    m.clear_loads();
    for (int32_t v = 0; v < m.nnode; v++)
        if (m.xy[2 * v] == 0.0)
            m.codes[v] = 12;
    m.sc[2 * (m.nnode - 1) + 1] = 512.3;
    m.sc[2 * (m.nnode / 2)] = 77.7;
    return m;
}

/* A plane frame of storeys × bays with consistent member mass (10020) and
 * bars (type 10) bracing every other bay; the base clamped (one node
 * pinned), nodal masses on the floors, a spring on the roof. */
fe_model braced_frame(int32_t storeys, int32_t bays, double member_mass)
{
    fe_model m;
    m.name = "braced plane frame";
    m.ncoor = 2;
    m.ndof = 3;
    m.nenode = 2;
    m.nepar = 3;
    m.nnode = (storeys + 1) * (bays + 1);
    auto node = [&](int32_t s, int32_t b) { return s * (bays + 1) + b + 1; };
    for (int32_t s = 0; s <= storeys; s++)
        for (int32_t b = 0; b <= bays; b++)
            m.xy.insert(m.xy.end(), {4.0 * b, 3.0 * s});
    for (int32_t s = 0; s < storeys; s++) {
        for (int32_t b = 0; b <= bays; b++)
            m.add({node(s, b), node(s + 1, b)}, {2.0e4, 4.0e6, member_mass});
        for (int32_t b = 0; b < bays; b++) {
            m.add({node(s + 1, b), node(s + 1, b + 1)}, {3.0e4, 5.0e6, 1.5 * member_mass});
            if (b % 2 == 0)
                m.add({node(s, b), node(s + 1, b + 1)}, {8.0e5}, {type_plane_truss, 2});
        }
    }
    m.clear_loads();
    for (int32_t b = 0; b <= bays; b++)
        m.codes[node(0, b) - 1] = b == 1 ? 12 : 123;
    for (int32_t v = bays + 1; v < m.nnode; v++)
        m.mk[3 * v] = 2.0 + 0.1 * v;
    m.sc[3 * (node(storeys, bays) - 1)] = 1.0e3 / 3.0;
    m.sc[3 * (node(storeys / 2, 0) - 1) + 2] = 1.7e4 / 7.0;
    m.mk[0] = 9.0; /* on a supported DOF */
    return m;
}

/* A space frame (120) on a grid of nx × ny × nz nodes, members along the
 * axes, mass from a density; clamped at z = 0. Six DOFs per node. */
fe_model space_frame(int32_t nx, int32_t ny, int32_t nz)
{
    fe_model m;
    m.name = "space frame";
    m.ncoor = 3;
    m.ndof = 6;
    m.nenode = 2;
    m.nepar = 6;
    m.nnode = nx * ny * nz;
    auto node = [&](int32_t x, int32_t y, int32_t z) { return (z * ny + y) * nx + x + 1; };
    for (int32_t z = 0; z < nz; z++)
        for (int32_t y = 0; y < ny; y++)
            for (int32_t x = 0; x < nx; x++)
                m.xy.insert(m.xy.end(), {2.0 * x + 0.1 * z, 1.5 * y, 3.0 * z});
    const std::vector<double> member = {2.1e8, 8.1e7, 3e-5, 4e-5, 1e-5, 5e-3};
    for (int32_t z = 0; z < nz; z++)
        for (int32_t y = 0; y < ny; y++)
            for (int32_t x = 0; x < nx; x++) {
                if (x + 1 < nx)
                    m.add({node(x, y, z), node(x + 1, y, z)}, member);
                if (y + 1 < ny)
                    m.add({node(x, y, z), node(x, y + 1, z)}, member);
                if (z + 1 < nz)
                    m.add({node(x, y, z + 1), node(x, y, z)}, member);
            }
    m.clear_loads();
    for (int32_t v = 0; v < nx * ny; v++)
        m.codes[v] = 123456;
    m.rho = {39.0};
    return m;
}

/* Beams with consistent mass (10015) whose third member has zero length:
 * its routine refuses it, and both routes record the skip alike. */
fe_model cantilever_with_refused_member()
{
    fe_model m;
    m.name = "cantilever with a member of zero length";
    m.ncoor = 1;
    m.ndof = 2;
    m.nenode = 2;
    m.nepar = 2;
    m.xy = {0.0, 0.5, 1.0, 1.0, 1.5, 2.25};
    m.nnode = 6;
    for (int32_t e = 1; e < m.nnode; e++)
        m.add({e, e + 1}, {10.0 + e, 0.4});
    m.clear_loads();
    m.codes[0] = 12;
    m.refused = 1;
    m.mk[2 * 5] = 0.7;
    m.sc[2 * 3 + 1] = 20.0 / 3.0;
    return m;
}

std::vector<fe_model> all_models()
{
    return {triangle_strip("triangle strip numbered along", 9, 3, true, mass_consistent),
            triangle_strip("triangle strip numbered across, lumped", 7, 2, false, mass_lumped),
            quad8_plate(5, 3),
            braced_frame(4, 3, 0.8),
            space_frame(3, 2, 3),
            cantilever_with_refused_member()};
}

uint64_t bits(double v)
{
    uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

/* K and M by the band route: nodal masses, elements, springs, and the
 * supports removed when asked. */
struct band_km {
    int32_t n = 0, hbw = 0;
    std::vector<double> K, M;
    assembly_skips skipped = {};
};

band_km band_of(const fe_model &m, bool supports)
{
    band_km b;
    b.hbw = half_bandwidth(m.km.data(), m.eltype.data(), m.nelem, m.nenode, m.ndof, m.nnode, &b.n);
    b.K.assign(static_cast<size_t>(b.n) * b.hbw, 0.0);
    b.M.assign(b.K.size(), 0.0);
    for (int32_t i = 0; i < b.n; i++)
        b.M[static_cast<size_t>(i) * b.hbw] = m.mk[i];
    const element_density density = {m.rho.data(), m.rho_stride, m.mass};
    EXPECT_EQ(assemble_km(b.K.data(), b.M.data(), b.n, b.hbw, m.nelem, m.nnode, m.ncoor, m.ndof,
                          m.nenode, m.nepar, m.xy.data(), m.km.data(), m.eltype.data(),
                          m.ep.data(), &b.skipped, m.rho.empty() ? nullptr : &density),
              1);
    add_springs(b.K.data(), b.hbw, m.sc.data(), m.nnode, m.ndof);
    if (supports)
        b.n = apply_supports(b.K.data(), b.M.data(), b.hbw, m.codes.data(), m.nnode, m.ndof);
    return b;
}

/* K and M by the sparse route, over the free DOFs when asked. */
struct sparse_run {
    sparse_km a = {};
    std::vector<int64_t> rank;
    assembly_skips skipped = {};
    sparse_run() = default;
    sparse_run(const sparse_run &) = delete;
    sparse_run &operator=(const sparse_run &) = delete;
    ~sparse_run() { sparse_km_free(&a); }
    const int64_t *ranks() const { return rank.empty() ? nullptr : rank.data(); }
};

void pattern_of(const fe_model &m, bool supports, sparse_run &s)
{
    if (supports) {
        s.rank.assign(m.ndofs(), 0);
        free_dof_ranks(m.codes.data(), m.nnode, m.ndof, s.rank.data());
    }
    node_graph g = {};
    ASSERT_EQ(build_node_graph(m.km.data(), m.eltype.data(), m.nelem, m.nenode, m.nnode, &g), 1);
    const int32_t made = sparse_pattern(g, m.ndof, s.ranks(), &s.a);
    node_graph_free(&g);
    ASSERT_EQ(made, 1);
}

int32_t assemble(const fe_model &m, sparse_run &s)
{
    const element_density density = {m.rho.data(), m.rho_stride, m.mass};
    return sparse_assemble_km(&s.a, s.ranks(), m.ndofs(), m.mk.data(), m.sc.data(), m.nelem,
                              m.ncoor, m.ndof, m.nenode, m.nepar, m.xy.data(), m.km.data(),
                              m.eltype.data(), m.ep.data(), &s.skipped,
                              m.rho.empty() ? nullptr : &density);
}

void sparse_of(const fe_model &m, bool supports, sparse_run &s)
{
    pattern_of(m, supports, s);
    if (testing::Test::HasFatalFailure())
        return;
    ASSERT_EQ(assemble(m, s), 1);
}

/* Position of row i in column j of the pattern, or −1. */
int64_t find(const sparse_km &a, int64_t i, int64_t j)
{
    const int64_t *first = a.rowidx + a.colptr[j], *last = a.rowidx + a.colptr[j + 1];
    const int64_t *at = std::lower_bound(first, last, i);
    return at != last && *at == i ? at - a.rowidx : -1;
}

/* Counts the places where a check fails and reports the first few. */
struct faults {
    int64_t count = 0;
    void note(const std::string &what)
    {
        if (count++ < 5)
            ADD_FAILURE() << what;
    }
};

TEST(SparseStorage, EntriesEqualTheBandsBitForBit)
{
    for (const fe_model &m : all_models())
        for (bool supports : {false, true}) {
            SCOPED_TRACE(m.name + (supports ? ", supports removed" : ", every DOF"));
            const band_km b = band_of(m, supports);
            sparse_run s;
            sparse_of(m, supports, s);
            if (HasFatalFailure())
                return;
            const sparse_km &a = s.a;
            ASSERT_EQ(a.n, b.n);
            ASSERT_EQ(a.colptr[0], 0);
            EXPECT_EQ(a.mdiag, nullptr);
            EXPECT_EQ(b.skipped.count, m.refused);
            EXPECT_EQ(s.skipped.count, b.skipped.count);
            for (int32_t k = 0; k < std::min<int32_t>(b.skipped.count, skips_listed); k++) {
                EXPECT_EQ(s.skipped.element[k], b.skipped.element[k]);
                EXPECT_EQ(s.skipped.type[k], b.skipped.type[k]);
            }

            /* Every column: rows ascending, the diagonal last, inside the
             * band, K's and M's values those of the band. */
            faults bad;
            int64_t off_diagonal_mass = 0;
            for (int64_t j = 0; j < a.n; j++) {
                ASSERT_LT(a.colptr[j], a.colptr[j + 1]) << "column " << j << " is empty";
                ASSERT_EQ(a.rowidx[a.colptr[j + 1] - 1], j) << "diagonal of column " << j;
                for (int64_t p = a.colptr[j]; p < a.colptr[j + 1]; p++) {
                    const int64_t i = a.rowidx[p];
                    if (p > a.colptr[j] && !(a.rowidx[p - 1] < i))
                        bad.note("rows not ascending in column " + std::to_string(j));
                    if (i < 0 || j - i >= b.hbw) {
                        bad.note("entry (" + std::to_string(i) + ", " + std::to_string(j) +
                                 ") outside the band");
                        continue;
                    }
                    const size_t at = static_cast<size_t>(i) * b.hbw + (j - i);
                    if (bits(a.k[p]) != bits(b.K[at]) || bits(a.m[p]) != bits(b.M[at]))
                        bad.note("(" + std::to_string(i) + ", " + std::to_string(j) +
                                 "): K " + std::to_string(a.k[p]) + " vs " +
                                 std::to_string(b.K[at]) + ", M " + std::to_string(a.m[p]) +
                                 " vs " + std::to_string(b.M[at]));
                    off_diagonal_mass += i != j && a.m[p] != 0.0;
                }
            }
            /* Every entry the band holds has its place in the pattern. */
            int64_t band_entries = 0;
            for (int32_t i = 0; i < b.n; i++)
                for (int32_t o = 0; o < b.hbw && i + o < b.n; o++) {
                    const size_t at = static_cast<size_t>(i) * b.hbw + o;
                    if (b.K[at] == 0.0 && b.M[at] == 0.0)
                        continue;
                    band_entries++;
                    if (find(a, i, i + o) < 0)
                        bad.note("band entry (" + std::to_string(i) + ", " +
                                 std::to_string(i + o) + ") has no place");
                }
            EXPECT_EQ(bad.count, 0);
            EXPECT_GT(band_entries, a.n) << "the model couples no DOFs";
            if (m.mass == mass_lumped || m.rho.empty())
                continue;
            EXPECT_GT(off_diagonal_mass, 0) << "a consistent M without coupling";
        }
}

/* The pattern leaves out exactly the supported DOFs: its order is the free
 * DOFs' count, and no column of the full pattern holds rows the reduced one
 * does not name. */
TEST(SparseStorage, SupportedDofsLeaveThePattern)
{
    for (const fe_model &m : all_models()) {
        SCOPED_TRACE(m.name);
        sparse_run whole, reduced;
        pattern_of(m, false, whole);
        pattern_of(m, true, reduced);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(whole.a.n, m.ndofs());
        ASSERT_EQ(reduced.a.n, free_dof_count(m.codes.data(), m.nnode, m.ndof));
        ASSERT_LT(reduced.a.n, whole.a.n) << "the model has no supports";
        const std::vector<int64_t> &rank = reduced.rank;
        int64_t kept = 0;
        for (int64_t g = 0; g < whole.a.n; g++) {
            if (rank[g] < 0)
                continue;
            for (int64_t p = whole.a.colptr[g]; p < whole.a.colptr[g + 1]; p++) {
                const int64_t r = rank[whole.a.rowidx[p]];
                if (r < 0)
                    continue;
                kept++;
                EXPECT_GE(find(reduced.a, r, rank[g]), 0)
                    << "(" << whole.a.rowidx[p] << ", " << g << ")";
            }
        }
        EXPECT_EQ(kept, reduced.a.colptr[reduced.a.n]);
    }
}

struct host_form {
    std::vector<int64_t> jc, ir;
    std::vector<double> pr;
};

host_form from_band(const std::vector<double> &a, int32_t n, int32_t hbw,
                    const std::vector<int32_t> &old_of_new)
{
    const int64_t count = band_sparse_count(a.data(), n, hbw);
    host_form h{std::vector<int64_t>(n + 1, -1), std::vector<int64_t>(count, -1),
                std::vector<double>(count, -1.0)};
    if (old_of_new.empty())
        band_sparse_fill(a.data(), n, hbw, h.jc.data(), h.ir.data(), h.pr.data());
    else
        band_sparse_fill_permuted(a.data(), n, hbw, old_of_new.data(), h.jc.data(), h.ir.data(),
                                  h.pr.data());
    return h;
}

host_form from_sparse(const csc_view &a, const std::vector<int32_t> &old_of_new)
{
    const int64_t count = sparse_full_count(a);
    host_form h{std::vector<int64_t>(a.n + 1, -1), std::vector<int64_t>(count, -1),
                std::vector<double>(count, -1.0)};
    EXPECT_EQ(sparse_full_fill(a, old_of_new.empty() ? nullptr : old_of_new.data(), h.jc.data(),
                               h.ir.data(), h.pr.data()),
              1);
    return h;
}

void expect_same_form(const host_form &got, const host_form &want)
{
    ASSERT_EQ(got.jc, want.jc);
    ASSERT_EQ(got.ir, want.ir);
    ASSERT_EQ(got.pr.size(), want.pr.size());
    EXPECT_EQ(std::memcmp(got.pr.data(), want.pr.data(), got.pr.size() * sizeof(double)), 0);
}

/* The whole symmetric matrix in the host's compressed columns, as the band
 * gives it, in the model's order and renamed by a permutation; M also by its
 * diagonal alone where it is diagonal. */
TEST(SparseStorage, HostFormEqualsTheBands)
{
    std::mt19937 gen(77);
    for (const fe_model &m : all_models())
        for (bool supports : {false, true}) {
            SCOPED_TRACE(m.name + (supports ? ", supports removed" : ", every DOF"));
            const band_km b = band_of(m, supports);
            sparse_run s;
            sparse_of(m, supports, s);
            if (HasFatalFailure())
                return;
            std::vector<int32_t> shuffled(b.n);
            std::iota(shuffled.begin(), shuffled.end(), 0);
            std::shuffle(shuffled.begin(), shuffled.end(), gen);
            for (const std::vector<int32_t> &order : {std::vector<int32_t>{}, shuffled}) {
                SCOPED_TRACE(order.empty() ? "in order" : "permuted");
                expect_same_form(from_sparse(k_view(s.a), order), from_band(b.K, b.n, b.hbw, order));
                expect_same_form(from_sparse(m_view(s.a), order), from_band(b.M, b.n, b.hbw, order));
                if (m.mass != mass_lumped)
                    continue;
                sparse_run packed;
                sparse_of(m, supports, packed);
                ASSERT_EQ(sparse_pack_diagonal(&packed.a), 1);
                ASSERT_EQ(m_view(packed.a).colptr, nullptr);
                expect_same_form(from_sparse(m_view(packed.a), order),
                                 from_band(b.M, b.n, b.hbw, order));
            }
        }
}

/* A lumped M and one of nodal masses alone pack into their diagonal with
 * the band's bits; a consistent M, and a lumped one with a single entry off
 * its diagonal planted in its last column, stay as they are. */
TEST(SparseStorage, PackDiagonalTakesOnlyADiagonalM)
{
    struct pack_case {
        const char *name;
        fe_model m;
        int64_t plant_column; /* −1: none; else the last column */
        int32_t packs;
    };
    const fe_model lumped = triangle_strip("lumped", 6, 2, true, mass_lumped);
    const pack_case cases[] = {
        {"lumped element mass", lumped, -1, 1},
        {"nodal masses only", braced_frame(3, 2, 0.0), -1, 1},
        {"consistent element mass", triangle_strip("consistent", 6, 2, true, mass_consistent),
         -1, 0},
        {"consistent member mass", braced_frame(3, 2, 0.8), -1, 0},
        {"lumped, one entry planted off the diagonal", lumped, 1, 0},
    };
    for (const pack_case &c : cases) {
        SCOPED_TRACE(c.name);
        const band_km b = band_of(c.m, true);
        sparse_run s;
        sparse_of(c.m, true, s);
        if (HasFatalFailure())
            return;
        sparse_km &a = s.a;
        const int64_t nnz = a.colptr[a.n];
        if (c.plant_column >= 0) {
            const int64_t j = a.n - 1;
            ASSERT_GE(a.colptr[j + 1] - a.colptr[j], 2);
            a.m[a.colptr[j + 1] - 2] = 1e-300;
        }
        const std::vector<double> before(a.m, a.m + nnz);
        const int64_t live = alloc_live_count();
        EXPECT_EQ(sparse_pack_diagonal(&a), c.packs);
        if (c.packs == 0) {
            ASSERT_NE(a.m, nullptr);
            EXPECT_EQ(a.mdiag, nullptr);
            EXPECT_EQ(std::memcmp(a.m, before.data(), nnz * sizeof(double)), 0);
            EXPECT_EQ(alloc_live_count(), live);
            continue;
        }
        EXPECT_EQ(a.m, nullptr);
        ASSERT_NE(a.mdiag, nullptr);
        EXPECT_EQ(alloc_live_count(), live); /* m given back, mdiag taken */
        int64_t positive = 0;
        for (int64_t j = 0; j < a.n; j++) {
            EXPECT_EQ(bits(a.mdiag[j]), bits(b.M[static_cast<size_t>(j) * b.hbw])) << j;
            positive += a.mdiag[j] > 0.0;
        }
        EXPECT_GT(positive, 0);
        /* Packed once, it stays packed. */
        double *mdiag = a.mdiag;
        EXPECT_EQ(sparse_pack_diagonal(&a), 1);
        EXPECT_EQ(a.mdiag, mdiag);
    }

    /* Without memory for the diagonal, M stays as it was. */
    sparse_run s;
    sparse_of(lumped, true, s);
    if (HasFatalFailure())
        return;
    const std::vector<double> before(s.a.m, s.a.m + s.a.colptr[s.a.n]);
    const int64_t live = alloc_live_count();
    alloc_fail_at(1);
    EXPECT_EQ(sparse_pack_diagonal(&s.a), 0);
    alloc_fail_at(0);
    EXPECT_EQ(alloc_live_count(), live);
    ASSERT_NE(s.a.m, nullptr);
    EXPECT_EQ(s.a.mdiag, nullptr);
    EXPECT_EQ(std::memcmp(s.a.m, before.data(), before.size() * sizeof(double)), 0);
}

/* Each allocation of the pattern, of the assembly (the element buffers) and
 * of the host form failing in turn: the call returns 0 with nothing held,
 * the pattern empty; once no allocation fails, the call succeeds. */
TEST(SparseStorage, MemoryFailuresLeaveNothingHeld)
{
    const fe_model m = quad8_plate(3, 2);
    node_graph g = {};
    ASSERT_EQ(build_node_graph(m.km.data(), m.eltype.data(), m.nelem, m.nenode, m.nnode, &g), 1);
    std::vector<int64_t> rank(m.ndofs());
    free_dof_ranks(m.codes.data(), m.nnode, m.ndof, rank.data());
    int met = 0;
    for (int k = 1;; k++) {
        SCOPED_TRACE(testing::Message() << "pattern, allocation " << k);
        const int64_t live = alloc_live_count();
        sparse_km a = {};
        alloc_fail_at(k);
        const int32_t got = sparse_pattern(g, m.ndof, rank.data(), &a);
        const bool hit = failure_reached(k);
        alloc_fail_at(0);
        if (!hit) {
            EXPECT_EQ(got, 1);
            sparse_km_free(&a);
            break;
        }
        met++;
        EXPECT_EQ(got, 0);
        EXPECT_EQ(a.colptr, nullptr);
        EXPECT_EQ(a.rowidx, nullptr);
        EXPECT_EQ(a.k, nullptr);
        EXPECT_EQ(a.m, nullptr);
        EXPECT_EQ(alloc_live_count(), live);
    }
    node_graph_free(&g);
    EXPECT_GE(met, 4) << "colptr, rowidx, k and m";

    sparse_run s;
    pattern_of(m, true, s);
    if (HasFatalFailure())
        return;
    for (int k = 1;; k++) {
        SCOPED_TRACE(testing::Message() << "assembly, allocation " << k);
        const int64_t live = alloc_live_count();
        alloc_fail_at(k);
        const int32_t got = assemble(m, s);
        const bool hit = failure_reached(k);
        alloc_fail_at(0);
        EXPECT_EQ(alloc_live_count(), live);
        if (!hit) {
            EXPECT_EQ(got, 1);
            break;
        }
        EXPECT_EQ(got, 0);
    }

    for (const csc_view &v : {k_view(s.a), m_view(s.a)}) {
        const int64_t count = sparse_full_count(v);
        std::vector<int64_t> jc(v.n + 1), ir(count);
        std::vector<double> pr(count);
        const int64_t live = alloc_live_count();
        alloc_fail_at(1);
        EXPECT_EQ(sparse_full_fill(v, nullptr, jc.data(), ir.data(), pr.data()), 0);
        alloc_fail_at(0);
        EXPECT_EQ(alloc_live_count(), live);
    }
}

} // namespace
