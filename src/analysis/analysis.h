/* Eigen-analysis driver: runs the phases of one analysis in order on the
 * model arrays, times them and prints the progress report. */
#ifndef TORVAK_ANALYSIS_H
#define TORVAK_ANALYSIS_H

#include <cstdint>

/* ---- driver (eigen_analysis.cpp) --------------------------------------- */

enum { max_iterations = 10000 };
constexpr double eigen_tolerance = 1e-8;

/* Runs the whole analysis on the model arrays and returns nconv, the number
 * of eigenpairs found, or 0 when a phase failed.
 *   neig                    wanted eigenpairs
 *   ncoor ... nnode         model counts
 *   xy, km, eltype, ep      coordinates, incidences, type records, parameters
 *   support_codes, mk, sc   support code per node, nodal masses, springs
 *   lambda                  out: room for neig eigenvalues
 *   modes                   out: room for nnode·ndof·neig values; on success
 *                           the block of n rows with stride nconv
 *   threads                 threads of the eigen solver (0: automatic) */
int32_t eigen_analysis(int32_t neig, int32_t ncoor, int32_t ndof, int32_t nenode, int32_t nepar,
                       int32_t nelem, int32_t nnode, const double *xy, const int32_t *km,
                       const int32_t *eltype, const double *ep, const int32_t *support_codes,
                       const double *mk, const double *sc, double *lambda, double *modes,
                       int32_t threads = 0);

#endif
