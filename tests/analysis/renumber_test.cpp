/* An analysis of a renumbered model, its modes taken back to the caller's
 * node order, against the analysis of the model as numbered. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/analysis.h"
#include "band/band.h"
#include "band/strip_mesh.h"
#include "base/base.h"
#include "support/capture.h"

using namespace torvak;

namespace {

/* The arrays eigen_analysis reads, for plane triangles (ndof 2). */
struct plate_model {
    strip_mesh mesh;
    std::vector<double> ep, mk, sc;
    std::vector<int32_t> codes;
};

/* A 16 × 2 strip of plane-stress triangles numbered along its length,
 * clamped at x = 0, with nodal masses that differ from DOF to DOF and a
 * spring on uy of the far bottom corner. */
plate_model strip_plate()
{
    const int32_t nx = 16, ny = 2;
    plate_model p;
    p.mesh = make_strip(nx, ny, true, true);
    const int32_t nnode = p.mesh.nnode;
    for (int32_t e = 0; e < p.mesh.nelem; e++)
        p.ep.insert(p.ep.end(), {0.1, 2.0e3, 0.3});
    p.codes.assign(nnode, 0);
    p.mk.resize(2 * static_cast<size_t>(nnode));
    p.sc.assign(2 * static_cast<size_t>(nnode), 0.0);
    for (int32_t v = 0; v < nnode; v++) {
        if (p.mesh.xy[2 * v] == 0.0)
            p.codes[v] = 12;
        p.mk[2 * v] = 1.0 + 0.01 * v;
        p.mk[2 * v + 1] = 1.5 - 0.005 * v;
        if (p.mesh.xy[2 * v] == nx && p.mesh.xy[2 * v + 1] == 0.0)
            p.sc[2 * v + 1] = 40.0;
    }
    return p;
}

/* The same model under the node order `order` (order[new] = old). */
plate_model renumbered(const plate_model &p, const std::vector<int32_t> &order)
{
    const int32_t nnode = p.mesh.nnode;
    plate_model r = p;
    r.mesh.km = renumbered_km(p.mesh.km, p.mesh.nelem, p.mesh.nenode, order);
    permute_node_rows(p.mesh.xy.data(), nnode, 2, order.data(), r.mesh.xy.data());
    permute_node_rows(p.mk.data(), nnode, 2, order.data(), r.mk.data());
    permute_node_rows(p.sc.data(), nnode, 2, order.data(), r.sc.data());
    permute_node_codes(p.codes.data(), nnode, order.data(), r.codes.data());
    return r;
}

struct analysis_run {
    int32_t nconv = 0;
    analysis_info info{};
    std::vector<double> lambda, modes;
};

analysis_run analyse(const plate_model &p, int32_t neig, const analysis_options &options)
{
    const int32_t n = 2 * p.mesh.nnode;
    analysis_run r;
    r.lambda.assign(neig, 0.0);
    r.modes.assign(static_cast<size_t>(n) * neig, 0.0);
    r.nconv = eigen_analysis(neig, model_view{2, 2, p.mesh.nenode, 3, p.mesh.nelem, p.mesh.nnode,
        p.mesh.xy.data(), p.mesh.km.data(), p.mesh.eltype.data(), p.ep.data(), p.mk.data(),
        p.codes.data(), p.sc.data()}, r.lambda.data(), r.modes.data(), &options, &r.info);
    return r;
}

TEST(Renumbering, SameEigenpairsInTheCallersNodeOrder)
{
    report_capture quiet;
    plate_model plate = strip_plate();
    const int32_t nnode = plate.mesh.nnode, neig = 3;
    std::vector<int32_t> order(nnode);
    ASSERT_EQ(rcm_order(plate.mesh.km.data(), plate.mesh.eltype.data(), plate.mesh.nelem,
                        plate.mesh.nenode, nnode, order.data()),
              1);
    plate_model copy = renumbered(plate, order);

    /* The eigenvalue estimates settle about twice as fast (in digits) as
     * the vectors: at the default tolerance two runs from different start
     * blocks may still differ by 1e-5 in a vector. */
    analysis_options options = analysis_defaults;
    options.tolerance = 1e-14;
    analysis_run as_numbered = analyse(plate, neig, options);
    analysis_run as_renumbered = analyse(copy, neig, options);
    ASSERT_EQ(as_numbered.nconv, neig);
    ASSERT_EQ(as_renumbered.nconv, neig);
    EXPECT_EQ(as_numbered.info.status, status_converged);
    EXPECT_EQ(as_renumbered.info.status, status_converged);
    /* numbered along: 2·(nx + 3); renumbered at most the across numbering */
    EXPECT_EQ(as_numbered.info.hbw, 2 * (16 + 3));
    EXPECT_LE(as_renumbered.info.hbw, 2 * (2 + 3));

    std::vector<double> back(as_renumbered.modes.size());
    restore_mode_order(as_renumbered.modes.data(), nnode, 2, neig, order.data(), back.data());
    const int32_t n = 2 * nnode;
    for (int32_t k = 0; k < neig; k++) {
        EXPECT_NEAR(as_renumbered.lambda[k], as_numbered.lambda[k],
                    1e-12 * as_numbered.lambda[k])
            << "eigenvalue " << k;
        /* entry i of mode k, back in the caller's order and as numbered */
        auto mine = [&](int32_t i) { return back[static_cast<size_t>(i) * neig + k]; };
        auto theirs = [&](int32_t i) {
            return as_numbered.modes[static_cast<size_t>(i) * neig + k];
        };
        double dot = 0.0;
        for (int32_t i = 0; i < n; i++)
            dot += mine(i) * theirs(i);
        const double sign = dot < 0.0 ? -1.0 : 1.0;
        double worst = 0.0;
        for (int32_t i = 0; i < n; i++)
            worst = std::fmax(worst, std::fabs(sign * mine(i) - theirs(i)));
        EXPECT_LT(worst, 1e-8) << "mode " << k;
    }
}

} // namespace
