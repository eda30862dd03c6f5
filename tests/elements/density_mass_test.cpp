/* Element masses from a density (density_mass): for every type and both
 * kinds the mass of a rigid translation, symmetry, definiteness and the
 * lumped pattern; the matrices against independently integrated ones; the
 * energy of rigid rotations; the HRZ node masses; the refusals. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "element_run.h"
#include "line_element_fixture.h"
#include "quad8_fixture.h"

using namespace element_test;

namespace {

using matrix = std::vector<double>;

/* One element: node coordinates in the element's node order and its ep row. */
struct element_case {
    const char *name;
    int32_t type;
    int32_t ncoor, nodes, ndof;
    std::vector<double> coords; /* nodes × ncoor */
    std::vector<double> ep;
    int32_t nd() const { return nodes * ndof; }
    const double *node(int k) const { return &coords[static_cast<size_t>(k) * ncoor]; }
};

/* The element as element 2 of a model whose node 1 and element 1 are decoys
 * and whose node numbers run backwards, so that a wrong row or stride shows. */
struct model {
    std::vector<double> xy, ep;
    std::vector<int32_t> km;
    int32_t nepar;
};
constexpr int32_t elem_no = 2;

model model_of(const element_case &c)
{
    model m;
    m.nepar = static_cast<int32_t>(c.ep.size());
    m.xy.assign(static_cast<size_t>(c.nodes + 1) * c.ncoor, 1000.0);
    m.km.assign(2 * static_cast<size_t>(c.nodes), 1);
    for (int k = 0; k < c.nodes; k++) {
        const int row = c.nodes - k;
        for (int i = 0; i < c.ncoor; i++)
            m.xy[static_cast<size_t>(row) * c.ncoor + i] = c.node(k)[i];
        m.km[c.nodes + k] = row + 1;
    }
    m.ep.assign(2 * c.ep.size(), 1e6);
    std::copy(c.ep.begin(), c.ep.end(), m.ep.begin() + c.ep.size());
    return m;
}

struct mass_run {
    int32_t rc;
    matrix me;               /* the nd × nd values */
    bool all_written = true; /* no entry left at the sentinel */
    bool guard_kept = true;  /* nothing written past nd × nd */
};

/* type: the code asked for, or −1 for the case's own */
mass_run mass_of(const element_case &c, double rho, int32_t kind, int32_t type = -1)
{
    const model m = model_of(c);
    const size_t n2 = static_cast<size_t>(c.nd()) * c.nd();
    std::vector<double> buf(n2 + guard_values, me_sentinel);
    mass_run r;
    r.rc = density_mass(type != -1 ? type : c.type, elem_no, m.xy.data(), m.km.data(),
                        m.ep.data(), c.nodes, c.ncoor, m.nepar, rho, kind, buf.data());
    r.me.assign(buf.begin(), buf.begin() + n2);
    for (size_t i = 0; i < buf.size(); i++) {
        if (i < n2 && !(std::isfinite(buf[i]) && buf[i] != me_sentinel))
            r.all_written = false;
        if (i >= n2 && buf[i] != me_sentinel)
            r.guard_kept = false;
    }
    return r;
}

/* The type's stiffness (both triangles) and its result on the same model. */
element_call stiffness_of(const element_case &c, element_routine f)
{
    const model m = model_of(c);
    element_call r = run_element(f, c.nd(), m.xy, c.ncoor, m.km, c.nodes, m.ep, m.nepar, elem_no);
    r.ke = mirrored(r.ke, c.nd());
    return r;
}

double quadratic_form(const matrix &a, const std::vector<double> &u, const std::vector<double> &v)
{
    const std::vector<double> av = times(a, v);
    double s = 0;
    for (size_t i = 0; i < u.size(); i++)
        s += u[i] * av[i];
    return s;
}

/* Eigenvalues of a symmetric matrix by cyclic Jacobi rotations, ascending. */
std::vector<double> eigenvalues(matrix a, int n)
{
    for (int sweep = 0; sweep < 100; sweep++) {
        double off = 0, all = 0;
        for (int i = 0; i < n * n; i++) {
            all += a[i] * a[i];
            if (i / n != i % n)
                off += a[i] * a[i];
        }
        if (off <= 1e-32 * all)
            break;
        for (int p = 0; p < n; p++)
            for (int q = p + 1; q < n; q++) {
                if (a[p * n + q] == 0)
                    continue;
                const double th = (a[q * n + q] - a[p * n + p]) / (2 * a[p * n + q]);
                const double t = (th >= 0 ? 1 : -1) / (std::fabs(th) + std::sqrt(th * th + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                for (int k = 0; k < n; k++) {
                    const double kp = a[k * n + p], kq = a[k * n + q];
                    a[k * n + p] = c * kp - s * kq;
                    a[k * n + q] = s * kp + c * kq;
                }
                for (int k = 0; k < n; k++) {
                    const double pk = a[p * n + k], qk = a[q * n + k];
                    a[p * n + k] = c * pk - s * qk;
                    a[q * n + k] = s * pk + c * qk;
                }
            }
    }
    std::vector<double> d(n);
    for (int i = 0; i < n; i++)
        d[i] = a[i * n + i];
    std::sort(d.begin(), d.end());
    return d;
}

/* n-point Gauss–Legendre rule on [0, 1], by Newton's method on Pn. */
void gauss_legendre(int n, std::vector<double> &x, std::vector<double> &w)
{
    x.assign(n, 0);
    w.assign(n, 0);
    for (int i = 0; i < n; i++) {
        double z = std::cos(M_PI * (i + 0.75) / (n + 0.5)), dp = 1;
        for (int it = 0; it < 100; it++) {
            double p0 = 1, p1 = z;
            for (int k = 2; k <= n; k++) {
                const double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            dp = n * (z * p1 - p0) / (z * z - 1);
            const double dz = p1 / dp;
            z -= dz;
            if (std::fabs(dz) < 1e-16)
                break;
        }
        x[i] = (1 - z) / 2;
        w[i] = 1 / ((1 - z * z) * dp * dp);
    }
}

/* ---- the elements ---------------------------------------------------- */

const double rho = 2.7;

/* ep of the space frames: E, G, Iy, Iz, It, A; J = rho·(Iy + Iz)/A */
const std::vector<double> frame3_ep = {210.0, 80.0, 0.03, 0.05, 0.011, 0.4};
const double frame3_J = rho * (0.03 + 0.05) / 0.4;

/* straight-sided distorted quadrilateral, mid-side nodes at the midpoints */
std::vector<double> straight_quad8()
{
    const double c[4][2] = {{2.6, 2.2}, {3.0, 0.4}, {-0.3, 1.5}, {0.0, 0.0}};
    const int mids[4][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}};
    std::vector<double> xy;
    for (const auto &p : c)
        xy.insert(xy.end(), {p[0], p[1]});
    for (const auto &m : mids)
        xy.insert(xy.end(), {(c[m[0]][0] + c[m[1]][0]) / 2, (c[m[0]][1] + c[m[1]][1]) / 2});
    return xy;
}

/* The nine types on skew or distorted elements; the beam of type 17 runs
 * right to left and the triangles clockwise. */
const std::vector<element_case> &cases()
{
    static const std::vector<element_case> all = {
        {"plane truss", 10, 2, 2, 2, {0.3, -1.2, 2.1, 0.7}, {5.0}},
        {"space truss", 110, 3, 2, 3, {0.2, -0.4, 1.1, 1.5, 0.8, -0.6}, {5.0}},
        {"beam", 15, 1, 2, 2, {0.7, 2.9}, {3.0, 1.0, 2.0}},
        {"foundation beam", 17, 1, 2, 2, {2.9, 0.7}, {3.0, 1.0, 2.0, 40.0}},
        {"plane frame", 20, 2, 2, 3, {0.3, -1.2, 2.1, 0.7}, {2.5, 40.0, 1.0, 1.0}},
        {"space frame", 120, 3, 2, 6, {0.2, -0.4, 1.1, 1.5, 0.8, -0.6}, frame3_ep},
        {"space frame, vertical", 120, 3, 2, 6, {0.5, 0.5, 0.2, 0.5, 0.5, 1.9}, frame3_ep},
        {"triangle", 1036, 2, 3, 2, {0.1, 0.2, 0.9, 1.7, 2.3, 0.5}, {0.1, 70.0, 0.3}},
        {"six-node triangle", 2036, 2, 6, 1,
         {0.1, 0.2, 0.9, 1.7, 2.3, 0.5, 9.0, -4.0, 7.0, 7.0, -5.0, 3.0}, {}},
        {"quadrilateral", 1416, 2, 8, 2, straight_quad8(), {0.1, 70.0, 0.3}},
    };
    return all;
}

bool is_line(const element_case &c) { return c.nodes == 2; }

/* Length, or area from the corners (1, 2, 4, 3 around the quadrilateral). */
double measure(const element_case &c)
{
    if (is_line(c)) {
        double q = 0;
        for (int i = 0; i < c.ncoor; i++)
            q += (c.node(1)[i] - c.node(0)[i]) * (c.node(1)[i] - c.node(0)[i]);
        return std::sqrt(q);
    }
    const std::vector<int> ring = c.nodes == 8 ? std::vector<int>{0, 1, 3, 2} : std::vector<int>{0, 1, 2};
    double a = 0;
    for (size_t k = 0; k < ring.size(); k++) {
        const double *p = c.node(ring[k]), *q = c.node(ring[(k + 1) % ring.size()]);
        a += p[0] * q[1] - q[0] * p[1];
    }
    return std::fabs(a) / 2;
}

/* Translations per node (the first DOFs of each node). */
int translations(const element_case &c)
{
    return c.type == 15 || c.type == 17 || c.type == 2036 ? 1 : c.ncoor == 3 ? 3 : 2;
}

/* Rigid translation in direction d: 1 on that DOF of every node. */
std::vector<double> translation(const element_case &c, int d)
{
    std::vector<double> r(c.nd(), 0.0);
    for (int k = 0; k < c.nodes; k++)
        r[k * c.ndof + d] = 1;
    return r;
}

/* Local axes of a space frame member, built here from their definition:
 * ex along the member, ey horizontal (z × ex, or global y for a vertical
 * member), ez = ex × ey. */
void frame_axes(const element_case &c, double ex[3], double ey[3], double ez[3])
{
    const double L = measure(c);
    for (int i = 0; i < 3; i++)
        ex[i] = (c.node(1)[i] - c.node(0)[i]) / L;
    const double h = std::hypot(ex[0], ex[1]);
    ey[0] = h < 1e-7 ? 0 : -ex[1] / h;
    ey[1] = h < 1e-7 ? 1 : ex[0] / h;
    ey[2] = 0;
    ez[0] = ex[1] * ey[2] - ex[2] * ey[1];
    ez[1] = ex[2] * ey[0] - ex[0] * ey[2];
    ez[2] = ex[0] * ey[1] - ex[1] * ey[0];
}

/* Adds weight·f·fᵀ to a. */
void add_outer(matrix &a, const std::vector<double> &f, double weight)
{
    const size_t n = f.size();
    for (size_t i = 0; i < n; i++)
        for (size_t j = 0; j < n; j++)
            a[i * n + j] += weight * f[i] * f[j];
}

/* Consistent mass of a line element as L·∫ Σ weight·f(ξ)·f(ξ)ᵀ dξ over its
 * displacement fields f, each a row over the element's global DOFs: linear
 * axial and transverse bar fields, Hermite deflections with θ = dv/dx (and
 * θy = −dw/dx in the space frame's x–z plane), the linear twist weighted by
 * J. Five Gauss points: exact. */
matrix line_consistent(const element_case &c, double mu)
{
    const int nd = c.nd();
    const double L = measure(c);
    matrix m(static_cast<size_t>(nd) * nd, 0.0);
    std::vector<double> gx, gw;
    gauss_legendre(5, gx, gw);
    for (size_t g = 0; g < gx.size(); g++) {
        const double x = gx[g], lin[2] = {1 - x, x};
        const double H[4] = {1 - 3 * x * x + 2 * x * x * x, L * (x - 2 * x * x + x * x * x),
                             3 * x * x - 2 * x * x * x, L * (x * x * x - x * x)};
        const double wL = gw[g] * L;
        std::vector<std::vector<double>> fields;
        std::vector<double> weights;
        fields.reserve(4); /* the references below stay valid */
        auto field = [&](double weight) -> std::vector<double> & {
            fields.emplace_back(nd, 0.0);
            weights.push_back(weight);
            return fields.back();
        };
        if (c.type == 10 || c.type == 110) {
            for (int d = 0; d < c.ndof; d++) {
                std::vector<double> &f = field(mu);
                for (int k = 0; k < 2; k++)
                    f[k * c.ndof + d] = lin[k];
            }
        } else if (c.type == 15 || c.type == 17) {
            std::vector<double> &f = field(mu);
            f.assign(H, H + 4);
        } else if (c.type == 20) {
            const double cs = (c.node(1)[0] - c.node(0)[0]) / L, sn = (c.node(1)[1] - c.node(0)[1]) / L;
            std::vector<double> &u = field(mu);
            std::vector<double> &v = field(mu);
            for (int k = 0; k < 2; k++) {
                u[3 * k] = lin[k] * cs;
                u[3 * k + 1] = lin[k] * sn;
                v[3 * k] = -H[2 * k] * sn;
                v[3 * k + 1] = H[2 * k] * cs;
                v[3 * k + 2] = H[2 * k + 1];
            }
        } else {
            double ex[3], ey[3], ez[3];
            frame_axes(c, ex, ey, ez);
            std::vector<double> &u = field(mu);
            std::vector<double> &v = field(mu);
            std::vector<double> &w = field(mu);
            std::vector<double> &t = field(frame3_J * mu / rho);
            for (int k = 0; k < 2; k++)
                for (int i = 0; i < 3; i++) {
                    u[6 * k + i] = lin[k] * ex[i];
                    v[6 * k + i] = H[2 * k] * ey[i];
                    v[6 * k + 3 + i] = H[2 * k + 1] * ez[i];
                    w[6 * k + i] = H[2 * k] * ez[i];
                    w[6 * k + 3 + i] = -H[2 * k + 1] * ey[i];
                    t[6 * k + 3 + i] = lin[k] * ex[i];
                }
        }
        for (size_t f = 0; f < fields.size(); f++)
            add_outer(m, fields[f], wL * weights[f]);
    }
    return m;
}

/* Lumped mass of a line element: μL/2 on every translation, μL³/78 on each
 * bending rotation, J·L/2 on the space frame's twist, the rotations turned
 * into global directions through the local axes. */
matrix line_lumped(const element_case &c, double mu)
{
    const int nd = c.nd();
    const double L = measure(c), t = mu * L / 2, r = mu * L * L * L / 78;
    matrix m(static_cast<size_t>(nd) * nd, 0.0);
    for (int k = 0; k < 2; k++) {
        const int o = k * c.ndof;
        for (int d = 0; d < translations(c); d++)
            m[(o + d) * nd + o + d] = t;
        if (c.type == 15 || c.type == 17 || c.type == 20)
            m[(o + c.ndof - 1) * nd + o + c.ndof - 1] = r;
        if (c.type == 120) {
            double ex[3], ey[3], ez[3];
            frame_axes(c, ex, ey, ez);
            for (int i = 0; i < 3; i++)
                for (int j = 0; j < 3; j++)
                    m[(o + 3 + i) * nd + o + 3 + j] = frame3_J * mu / rho * L / 2 * ex[i] * ex[j] +
                                                      r * (ey[i] * ey[j] + ez[i] * ez[j]);
        }
    }
    return m;
}

/* Adds w·N·Nᵀ to both directions of a two-DOF-per-node mass. */
void add_two_directions(matrix &m, const double *N, int nodes, double w)
{
    const int nd = 2 * nodes;
    for (int i = 0; i < nodes; i++)
        for (int j = 0; j < nodes; j++)
            for (int d = 0; d < 2; d++)
                m[(2 * i + d) * nd + 2 * j + d] += w * N[i] * N[j];
}

void expect_matrix_near(const matrix &got, const matrix &want, double rel)
{
    const double tol = rel * max_abs(want);
    const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(want.size()))));
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            EXPECT_NEAR(got[i * n + j], want[i * n + j], tol) << "entry " << i << ", " << j;
}

} // namespace

/* ---- every type, both kinds ----------------------------------------------- */

TEST(DensityMass, EveryTypeCarriesItsMassSymmetricPositiveDefinite)
{
    for (const element_case &c : cases())
        for (int32_t kind : {mass_consistent, mass_lumped}) {
            SCOPED_TRACE(::testing::Message() << c.name << (kind == mass_lumped ? ", lumped" : ", consistent"));
            const mass_run r = mass_of(c, rho, kind);
            ASSERT_EQ(r.rc, 1);
            EXPECT_TRUE(r.all_written);
            EXPECT_TRUE(r.guard_kept);
            const int nd = c.nd();
            const double scale = max_abs(r.me);
            for (int i = 0; i < nd; i++)
                for (int j = 0; j < i; j++)
                    EXPECT_NEAR(r.me[i * nd + j], r.me[j * nd + i], 1e-15 * scale) << i << "," << j;

            /* a rigid translation carries rho times the length or area, in
             * its own direction only */
            const double mass = rho * measure(c);
            for (int d = 0; d < translations(c); d++)
                for (int e = 0; e < translations(c); e++)
                    EXPECT_NEAR(quadratic_form(r.me, translation(c, d), translation(c, e)),
                                d == e ? mass : 0.0, 1e-13 * mass) << "directions " << d << ", " << e;

            const std::vector<double> ev = eigenvalues(r.me, nd);
            EXPECT_GT(ev.front(), 1e-8 * ev.back()) << "smallest eigenvalue " << ev.front();

            if (kind == mass_lumped) {
                /* diagonal; the space frame's rotations of one node may
                 * couple among themselves */
                for (int i = 0; i < nd; i++)
                    for (int j = 0; j < nd; j++) {
                        const bool rotation_block = c.type == 120 && i / 3 == j / 3 && (i / 3) % 2 == 1;
                        if (i != j && !rotation_block) {
                            EXPECT_EQ(r.me[i * nd + j], 0.0) << i << "," << j;
                        }
                    }
            }
        }
}

TEST(DensityMass, LumpedIsRowSumOfLinearAndHrzOfHigherOrderElements)
{
    for (const element_case &c : cases()) {
        if (c.type == 20 || c.type == 120)
            continue; /* frames: against their reference in the next test */
        SCOPED_TRACE(c.name);
        const mass_run con = mass_of(c, rho, mass_consistent), lum = mass_of(c, rho, mass_lumped);
        ASSERT_EQ(con.rc, 1);
        ASSERT_EQ(lum.rc, 1);
        const int nd = c.nd();
        const bool linear = c.type == 10 || c.type == 110 || c.type == 1036;
        double trans_diag = 0;
        for (int k = 0; k < c.nodes; k++)
            trans_diag += con.me[(k * c.ndof) * nd + k * c.ndof];
        const double hrz = rho * measure(c) / trans_diag;
        for (int i = 0; i < nd; i++) {
            double row = 0;
            for (int j = 0; j < nd; j++)
                row += con.me[i * nd + j];
            const double want = linear ? row : con.me[i * nd + i] * hrz;
            EXPECT_NEAR(lum.me[i * nd + i], want, 1e-14 * rho * measure(c)) << "DOF " << i;
        }
    }
}

/* ---- line elements against integrated fields ------------------------------ */

TEST(DensityMass, LineMassesEqualTheIntegratedFieldsInGlobalDirections)
{
    for (const element_case &c : cases()) {
        if (!is_line(c))
            continue;
        SCOPED_TRACE(c.name);
        const mass_run con = mass_of(c, rho, mass_consistent), lum = mass_of(c, rho, mass_lumped);
        ASSERT_EQ(con.rc, 1);
        ASSERT_EQ(lum.rc, 1);
        {
            SCOPED_TRACE("consistent");
            expect_matrix_near(con.me, line_consistent(c, rho), 1e-13);
        }
        {
            SCOPED_TRACE("lumped");
            expect_matrix_near(lum.me, line_lumped(c, rho), 1e-13);
        }
    }
}

TEST(DensityMass, FrameMassesMatchTheTypesWithTheirOwnMass)
{
    /* the same member as type 10020 and 10015 with μ = rho in ep */
    const element_case &frame = cases()[4], &beam = cases()[2];
    element_case own20 = frame, own15 = beam;
    own20.ep = {2.5, 40.0, rho};
    own15.ep = {3.0, rho};
    expect_matrix_near(mass_of(frame, rho, mass_consistent).me,
                       mirrored(stiffness_of(own20, plane_frame_mass_matrices).me, 6), 1e-15);
    expect_matrix_near(mass_of(beam, rho, mass_consistent).me,
                       mirrored(stiffness_of(own15, beam_mass_matrices).me, 4), 1e-15);
}

TEST(DensityMass, RigidRotationsCarryTheirKineticEnergy)
{
    /* A rigid rotation ω about node a, with the rotation DOFs as the type's
     * stiffness takes them (checked: ke·v = 0), has the kinetic energy
     * μ|ω × ex|²L³/3 + J(ω·ex)²L under the consistent mass, which the
     * linear and Hermite fields reproduce exactly. */
    const double omegas[][3] = {{0, 0, 1}, {0.3, -0.8, 0.5}, {1, 0, 0}};
    for (const element_case &c : cases()) {
        if (!is_line(c))
            continue;
        SCOPED_TRACE(c.name);
        const double L = measure(c);
        /* the foundation beam's rotations are those of the plain beam */
        element_routine f = c.type == 10 ? plane_truss_matrices
                          : c.type == 110 ? space_truss_matrices
                          : c.type == 15 || c.type == 17 ? beam_matrices
                          : c.type == 20 ? plane_frame_matrices : space_frame_matrices;
        const element_call k = stiffness_of(c, f);
        ASSERT_EQ(k.rc, 1);
        const mass_run m = mass_of(c, rho, mass_consistent);
        ASSERT_EQ(m.rc, 1);
        for (const auto &om : omegas) {
            if (c.ncoor < 3 && (om[0] != 0 || om[1] != 0))
                continue; /* in the plane only the rotation about z */
            std::vector<double> v(c.nd(), 0.0);
            double ex[3] = {0, 0, 0};
            if (c.ncoor == 1) {
                v = {0, 1, L, 1}; /* θ = dw/dx along the member */
                ex[0] = 1;
            } else {
                for (int i = 0; i < c.ncoor; i++)
                    ex[i] = (c.node(1)[i] - c.node(0)[i]) / L;
                const double r[3] = {L * ex[0], L * ex[1], L * ex[2]}; /* node b from node a */
                const double u[3] = {om[1] * r[2] - om[2] * r[1], om[2] * r[0] - om[0] * r[2],
                                     om[0] * r[1] - om[1] * r[0]};
                for (int i = 0; i < translations(c); i++)
                    v[c.ndof + i] = u[i];
                for (int k2 = 0; k2 < 2; k2++) {
                    if (c.type == 20)
                        v[3 * k2 + 2] = om[2];
                    if (c.ndof == 6)
                        for (int i = 0; i < 3; i++)
                            v[6 * k2 + 3 + i] = om[i];
                }
            }
            EXPECT_LE(max_abs(times(k.ke, v)), 1e-12 * max_abs(k.ke) * max_abs(v)) << "not rigid";
            const double cross[3] = {om[1] * ex[2] - om[2] * ex[1], om[2] * ex[0] - om[0] * ex[2],
                                     om[0] * ex[1] - om[1] * ex[0]};
            double c2 = 0, along = 0;
            for (int i = 0; i < 3; i++) {
                c2 += cross[i] * cross[i];
                along += om[i] * ex[i];
            }
            if (c.ncoor == 1)
                c2 = 1;
            const double J = c.type == 120 ? frame3_J : 0.0;
            const double want = rho * c2 * L * L * L / 3 + J * along * along * L;
            EXPECT_NEAR(quadratic_form(m.me, v, v), want, 1e-13 * want)
                << "ω = " << om[0] << ", " << om[1] << ", " << om[2];
        }
    }
}

/* ---- plane elements against independent integration -------------------- */

TEST(DensityMass, PlaneMassesMatchIndependentIntegration)
{
    std::vector<double> gx, gw;
    gauss_legendre(5, gx, gw);

    /* constant-strain triangle: ∫ Li·Lj dA by the collapsed square
     * (L1, L2, L3) = (u, (1 − u)v, (1 − u)(1 − v)) */
    const element_case &tri = cases()[7];
    matrix want(36, 0.0);
    const double A = measure(tri);
    for (size_t p = 0; p < gx.size(); p++)
        for (size_t q = 0; q < gx.size(); q++) {
            const double u = gx[p], v = gx[q];
            const double Lc[3] = {u, (1 - u) * v, (1 - u) * (1 - v)};
            const double w = gw[p] * gw[q] * (1 - u) * 2 * A * rho;
            add_two_directions(want, Lc, 3, w);
        }
    {
        SCOPED_TRACE("triangle");
        expect_matrix_near(mass_of(tri, rho, mass_consistent).me, want, 1e-14);
    }

    /* six-node triangle: the closed form ρA/180 · [6 −1 −1 0 −4 0; ...;
     * mid-sides 32 on the diagonal, 16 between], whatever the mid-side
     * coordinates (they are not read), and its HRZ diagonal ρA/19 at the
     * corners, 16ρA/57 at the mid-sides */
    const element_case &t6 = cases()[8];
    const double closed[6][6] = {
        {6, -1, -1, 0, -4, 0},  {-1, 6, -1, 0, 0, -4},  {-1, -1, 6, -4, 0, 0},
        {0, 0, -4, 32, 16, 16}, {-4, 0, 0, 16, 32, 16}, {0, -4, 0, 16, 16, 32},
    };
    const double At = measure(t6);
    matrix want6(36), lumped6(36, 0.0);
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 6; j++)
            want6[i * 6 + j] = rho * At / 180 * closed[i][j];
    for (int i = 0; i < 6; i++)
        lumped6[i * 6 + i] = i < 3 ? rho * At / 19 : 16 * rho * At / 57;
    {
        SCOPED_TRACE("six-node triangle");
        expect_matrix_near(mass_of(t6, rho, mass_consistent).me, want6, 1e-14);
        expect_matrix_near(mass_of(t6, rho, mass_lumped).me, lumped6, 1e-14);
    }

    /* quadrilateral with straight sides: 5 × 5 Gauss points with the
     * serendipity functions from the nodes' natural coordinates and the
     * bilinear map of the corners, exact here */
    const element_case &q8 = cases()[9];
    const double na[8] = {1, 1, -1, -1, 1, -1, 0, 0}, nb[8] = {1, -1, 1, -1, 0, 0, 1, -1};
    matrix want8(256, 0.0);
    for (size_t p = 0; p < gx.size(); p++)
        for (size_t q = 0; q < gx.size(); q++) {
            const double a = 2 * gx[p] - 1, b = 2 * gx[q] - 1;
            double N[8], xa = 0, xb = 0, ya = 0, yb = 0;
            for (int k = 0; k < 8; k++) {
                if (k < 4) {
                    N[k] = (1 + a * na[k]) * (1 + b * nb[k]) * (a * na[k] + b * nb[k] - 1) / 4;
                    xa += na[k] * (1 + b * nb[k]) / 4 * q8.node(k)[0];
                    ya += na[k] * (1 + b * nb[k]) / 4 * q8.node(k)[1];
                    xb += nb[k] * (1 + a * na[k]) / 4 * q8.node(k)[0];
                    yb += nb[k] * (1 + a * na[k]) / 4 * q8.node(k)[1];
                } else if (na[k] != 0) {
                    N[k] = (1 + a * na[k]) * (1 - b * b) / 2;
                } else {
                    N[k] = (1 - a * a) * (1 + b * nb[k]) / 2;
                }
            }
            const double w = 4 * gw[p] * gw[q] * std::fabs(xa * yb - xb * ya) * rho;
            add_two_directions(want8, N, 8, w);
        }
    {
        SCOPED_TRACE("quadrilateral");
        expect_matrix_near(mass_of(q8, rho, mass_consistent).me, want8, 1e-13);
    }
}

TEST(DensityMass, CurvedQuadrilateralCarriesTheEnclosedAreaEitherOrientation)
{
    for (bool mirror : {false, true}) {
        SCOPED_TRACE(mirror ? "corners 1, 2, 4, 3 counterclockwise" : "as given");
        element_case c = cases()[9];
        for (int k = 0; k < 8; k++) {
            c.coords[2 * k] = mirror ? bent_y[k] : bent_x[k];
            c.coords[2 * k + 1] = mirror ? bent_x[k] : bent_y[k];
        }
        const double mass = rho * std::fabs(enclosed_area(bent_x, bent_y));
        for (int32_t kind : {mass_consistent, mass_lumped}) {
            const mass_run r = mass_of(c, rho, kind);
            ASSERT_EQ(r.rc, 1);
            for (int d = 0; d < 2; d++)
                EXPECT_NEAR(quadratic_form(r.me, translation(c, d), translation(c, d)), mass, 1e-13 * mass);
            EXPECT_GT(eigenvalues(r.me, 16).front(), 0.0);
        }
    }
}

TEST(DensityMass, HrzNodeMassesArePositiveWhereRowSumsAreNot)
{
    /* row sums of the consistent matrix: 0 at the six-node triangle's
     * corners, negative at the quadrilateral's; the lumped masses are
     * positive at every node, the triangle's as well */
    for (const element_case *c : {&cases()[7], &cases()[8], &cases()[9]}) {
        SCOPED_TRACE(c->name);
        const int nd = c->nd();
        const mass_run con = mass_of(*c, rho, mass_consistent), lum = mass_of(*c, rho, mass_lumped);
        const double mass = rho * measure(*c);
        for (int i = 0; i < nd; i++) {
            EXPECT_GT(lum.me[i * nd + i], 0.01 * mass) << "DOF " << i;
            double row = 0;
            for (int j = 0; j < nd; j++)
                row += con.me[i * nd + j];
            const bool corner = i / c->ndof < (c->type == 1416 ? 4 : 3);
            if (c->type == 2036 && corner) {
                EXPECT_NEAR(row, 0.0, 1e-14 * mass) << "row sum of corner DOF " << i;
            }
            if (c->type == 1416 && corner) {
                EXPECT_LT(row, -0.01 * mass) << "row sum of corner DOF " << i;
            }
        }
    }
}

/* ---- refusals and the dispatch ---------------------------------------------- */

TEST(DensityMass, RefusedExactlyWhereTheStiffnessIsAndSilently)
{
    /* lengths about min_element_length and areas about min_area_term, the
     * triangle also at ν = 1; the mass routine's answer is the stiffness
     * routine's, without a second message */
    struct refusal_case {
        element_case c;
        element_routine f;
    };
    std::vector<refusal_case> all;
    for (double len : {0.0, 0.99e-8, 1.01e-8}) {
        all.push_back({{"plane truss", 10, 2, 2, 2, {0.3, 0.4, 0.3 + len, 0.4}, {5.0}}, plane_truss_matrices});
        all.push_back({{"space truss", 110, 3, 2, 3, {0.3, 0.4, 0.5, 0.3, 0.4, 0.5 + len}, {5.0}}, space_truss_matrices});
        all.push_back({{"beam", 15, 1, 2, 2, {0.3, 0.3 - len}, {3.0, 0.0, 0.0}}, beam_matrices});
        all.push_back({{"foundation beam", 17, 1, 2, 2, {0.3, 0.3 + len}, {3.0, 0.0, 0.0, 1.0}}, foundation_beam_matrices});
        all.push_back({{"plane frame", 20, 2, 2, 3, {0.3, 0.4, 0.3, 0.4 + len}, {1.0, 2.0, 0.0, 0.0}}, plane_frame_matrices});
        all.push_back({{"space frame", 120, 3, 2, 6, {0.3, 0.4, 0.5, 0.3 + len, 0.4, 0.5}, frame3_ep}, space_frame_matrices});
    }
    for (double h : {0.0, 0.99e-8, 1.01e-8}) { /* 2·area = h: the six-node test */
        all.push_back({{"six-node triangle", 2036, 2, 6, 1, {0, 0, 1, 0, 0.5, h, 0, 0, 0, 0, 0, 0}, {}},
                       scalar_triangle_matrices});
        /* 4A = 2h for the triangle's test */
        all.push_back({{"triangle", 1036, 2, 3, 2, {0, 0, 1, 0, 0.5, h / 2}, {1.0, 1.0, 0.0}}, plane_triangle_matrices});
    }
    all.push_back({{"triangle, nu = 1", 1036, 2, 3, 2, {0, 0, 1, 0, 0.5, 1}, {1.0, 1.0, 1.0}}, plane_triangle_matrices});
    for (const refusal_case &rc : all) {
        const element_call k = stiffness_of(rc.c, rc.f);
        SCOPED_TRACE(::testing::Message() << rc.c.name << ", stiffness gives " << k.rc);
        for (int32_t kind : {mass_consistent, mass_lumped}) {
            text_notes::start();
            const mass_run m = mass_of(rc.c, rho, kind);
            text_notes::stop();
            EXPECT_EQ(m.rc, k.rc);
            EXPECT_EQ(text_notes::count, 0);
            if (m.rc == 1) {
                EXPECT_TRUE(m.all_written);
            }
        }
    }
    /* a space frame whose A leaves (Iy + Iz)/A without a value */
    element_case no_area = cases()[5];
    no_area.ep[5] = 0.0;
    EXPECT_EQ(mass_of(no_area, rho, mass_consistent).rc, 0);
}

TEST(DensityMass, OtherTypesAndKindsAreDeclinedAndMeLeftAlone)
{
    /* 10015 and 10020 keep the mass their routine wrote; 0 and unknown
     * codes, and a kind that is neither, get nothing */
    const element_case &frame = cases()[4];
    const struct {
        int32_t type, kind;
    } declined[] = {{10015, mass_consistent}, {10020, mass_lumped}, {0, mass_consistent},
                    {9999, mass_consistent},  {20, 2},              {20, -1}};
    for (const auto &d : declined) {
        SCOPED_TRACE(::testing::Message() << "type " << d.type << ", kind " << d.kind);
        const mass_run r = mass_of(frame, rho, d.kind, d.type);
        EXPECT_EQ(r.rc, 0);
        EXPECT_TRUE(all_equal(r.me, me_sentinel));
    }
    const int32_t served[] = {10, 110, 15, 17, 20, 120, 1036, 2036, 1416};
    for (int32_t t : served)
        EXPECT_EQ(has_density_mass(t), 1) << t;
    for (int32_t t : {10015, 10020, 0, 9999})
        EXPECT_EQ(has_density_mass(t), 0) << t;
}

TEST(DensityMass, QuadrilateralOfNoAreaHasNoMass)
{
    element_case c = cases()[9];
    for (double &v : c.coords)
        v = 1.5;
    for (int32_t kind : {mass_consistent, mass_lumped}) {
        const mass_run r = mass_of(c, rho, kind);
        EXPECT_EQ(r.rc, 1);
        EXPECT_TRUE(all_equal(r.me, 0.0)) << "kind " << kind;
    }
}

/* ---- the quadrature and shape functions the masses are built from ---------- */

TEST(Triangle7Point, ExactForDegreeFive)
{
    /* ∫ L1^i L2^j L3^k dA / A = 2·i!·j!·k!/(i + j + k + 2)! */
    double l1[7], l2[7], l3[7], w[7];
    triangle_7point(l1, l2, l3, w);
    auto fact = [](int n) { return std::tgamma(n + 1.0); };
    for (int i = 0; i <= 5; i++)
        for (int j = 0; i + j <= 5; j++)
            for (int k = 0; i + j + k <= 5; k++) {
                double s = 0;
                for (int g = 0; g < 7; g++) {
                    EXPECT_NEAR(l1[g] + l2[g] + l3[g], 1.0, 1e-15);
                    s += w[g] * std::pow(l1[g], i) * std::pow(l2[g], j) * std::pow(l3[g], k);
                }
                const double want = 2 * fact(i) * fact(j) * fact(k) / fact(i + j + k + 2);
                EXPECT_NEAR(s, want, 1e-15) << i << " " << j << " " << k;
            }
}

TEST(Quad8Shape, NodalValuesUnitySumAndTheDerivatives)
{
    const double na[8] = {1, 1, -1, -1, 1, -1, 0, 0}, nb[8] = {1, -1, 1, -1, 0, 0, 1, -1};
    double N[8];
    for (int k = 0; k < 8; k++) {
        quad8_shape(na[k], nb[k], N);
        for (int j = 0; j < 8; j++)
            EXPECT_EQ(N[j], j == k ? 1.0 : 0.0) << "N" << j + 1 << " at node " << k + 1;
    }
    /* quadratic in each coordinate: central differences are exact up to
     * rounding */
    const double points[][2] = {{0.3, -0.7}, {-0.9, 0.4}, {0.77, 0.77}};
    const double h = 1e-3;
    for (const auto &p : points) {
        double dNa[8], dNb[8], Np[8], Nm[8], Nq[8], Nr[8];
        quad8_shape(p[0], p[1], N);
        quad8_derivatives(p[0], p[1], dNa, dNb);
        quad8_shape(p[0] + h, p[1], Np);
        quad8_shape(p[0] - h, p[1], Nm);
        quad8_shape(p[0], p[1] + h, Nq);
        quad8_shape(p[0], p[1] - h, Nr);
        double sum = 0;
        for (int k = 0; k < 8; k++) {
            sum += N[k];
            EXPECT_NEAR((Np[k] - Nm[k]) / (2 * h), dNa[k], 1e-12) << k;
            EXPECT_NEAR((Nq[k] - Nr[k]) / (2 * h), dNb[k], 1e-12) << k;
        }
        EXPECT_NEAR(sum, 1.0, 1e-15);
    }
}
