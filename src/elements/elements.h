/* Element library: identification, dispatch and the eleven element types.
 *
 * Every element routine takes the same eleven arguments:
 *   elem_no    1-based element number: the row of km and of ep
 *   xy         node coordinates, nnode rows of ncoor values, row-major
 *   km         incidences, nelem rows of nenode 1-based node numbers
 *   ep         element parameters, nelem rows of nepar values
 *   nenode     row stride of km
 *   ncoor      row stride of xy
 *   elem_ndof  in: the model's ndof; out: the element's DOFs per node
 *   elem_nodes in: the model's nenode; out: the element's node count
 *   nepar      row stride of ep
 *   ke         out: element stiffness, nd × nd row-major, nd = elem_ndof·elem_nodes
 *   me         out: mass matrix, load vector or nothing, by type
 * and returns 1 when the matrices were computed, 0 when not. ke and me hold
 * (ndof·nenode)² doubles and arrive cleared; entries on and above the
 * diagonal are the ones that count. */
#ifndef TORVAK_ELEMENTS_H
#define TORVAK_ELEMENTS_H

#include <cstdint>

namespace torvak {

/* Width of one element type record (eltype): field 0 the type code (0 =
 * identify from the counts), field 1 the node count that replaces nenode for
 * the half bandwidth where the code is not 0. */
enum { eltype_record = 5 };

/* The argument list of every element routine, as listed above. */
#define TORVAK_ELEMENT_ARGS                                                                    \
    int32_t elem_no, const double *xy, const int32_t *km, const double *ep, int32_t nenode,    \
        int32_t ncoor, int32_t *elem_ndof, int32_t *elem_nodes, int32_t nepar, double *ke,     \
        double *me

typedef int32_t (*element_routine)(TORVAK_ELEMENT_ARGS);

/* The type codes of the eleven element types. */
enum element_type {
    type_plane_truss = 10,
    type_space_truss = 110,
    type_beam = 15,
    type_foundation_beam = 17,
    type_beam_mass = 10015,
    type_plane_frame = 20,
    type_plane_frame_mass = 10020,
    type_space_frame = 120,
    type_plane_triangle = 1036,
    type_scalar_triangle = 2036,
    type_plane_quad8 = 1416
};
enum { element_type_count = 11 };

/* Tolerances of the element tests. */
/* Line elements: a length below it (or NaN) is refused with a message. */
constexpr double min_element_length = 1e-8;
/* Triangles: an area term whose magnitude is below it (or NaN) is refused. */
constexpr double min_area_term = 1e-8;
/* Space frame: a member whose unit axis has a horizontal projection below it
 * counts as parallel to the global z axis. */
constexpr double vertical_tolerance = 1e-7;

/* Dispatch: type code from eltype record elem_no − 1 (0 = identify from the
 * counts), then that type's routine; returns its result, 1 when user_element
 * computed the element, or 0. */
int32_t element_matrices(int32_t elem_no, const double *xy, const int32_t *km,
                         const int32_t *eltype, const double *ep, int32_t nenode, int32_t ncoor,
                         int32_t *elem_ndof, int32_t *elem_nodes, int32_t nepar, double *ke,
                         double *me);

/* Type code whose counts match (ncoor, ndof, nodes, nepar) exactly, or 0. */
int32_t identify_element(int32_t ncoor, int32_t ndof, int32_t nodes, int32_t nepar);

/* Hook for further element types: declines (returns 0) and touches nothing. */
int32_t user_element(TORVAK_ELEMENT_ARGS);

/* What an element's me holds, fixed by its type code. */
enum element_me_use { me_nothing = 0, me_mass_matrix = 1, me_load_vector = 2 };
int32_t element_me_use(int32_t type_code);

/* The type code that element_matrices uses for element elem_no: the record's
 * code, or the identified one where that is 0. */
int32_t element_type_code(int32_t elem_no, const int32_t *eltype, int32_t ncoor, int32_t ndof,
                          int32_t nodes, int32_t nepar);

/* Zero-length test of the line elements: returns 1 when L >= min_element_length;
 * otherwise formats the message into msgbuf, notifies and returns 0. */
int32_t element_length_ok(int32_t elem_no, double L);

/* Coordinates of the node at 0-based position k of element elem_no: the
 * node's row of xy. */
const double *element_node_xy(int32_t elem_no, const double *xy, const int32_t *km,
                              int32_t nenode, int32_t ncoor, int32_t k);
/* The parameters of element elem_no: its row of ep. */
const double *element_params(int32_t elem_no, const double *ep, int32_t nepar);

/* a (order × order) from its upper triangle u, row by row; both triangles. */
void store_symmetric(const double *u, int32_t order, double *a);

/* Consistent nodal loads (force a, moment a, force b, moment b) into f of a
 * line load from q1 at node a to q2 at node b over the length L. */
void line_load(double q1, double q2, double L, double *f);

int32_t plane_truss_matrices(TORVAK_ELEMENT_ARGS);      /* type 10 */
int32_t space_truss_matrices(TORVAK_ELEMENT_ARGS);      /* type 110 */
int32_t beam_matrices(TORVAK_ELEMENT_ARGS);             /* type 15 */
int32_t foundation_beam_matrices(TORVAK_ELEMENT_ARGS);  /* type 17 */
int32_t beam_mass_matrices(TORVAK_ELEMENT_ARGS);        /* type 10015 */
int32_t plane_frame_matrices(TORVAK_ELEMENT_ARGS);      /* type 20 */
int32_t plane_frame_mass_matrices(TORVAK_ELEMENT_ARGS); /* type 10020 */
int32_t space_frame_matrices(TORVAK_ELEMENT_ARGS);      /* type 120 */
int32_t plane_triangle_matrices(TORVAK_ELEMENT_ARGS);   /* type 1036 */
int32_t scalar_triangle_matrices(TORVAK_ELEMENT_ARGS);  /* type 2036 */
int32_t plane_quad8_matrices(TORVAK_ELEMENT_ARGS);      /* type 1416 */

/* The points and weights of the 3 × 3 Gauss rule, in visiting order. */
enum { gauss_3x3_points = 9 };
void gauss_3x3(double *a, double *b, double *w);
/* Derivatives of the eight serendipity shape functions at (a, b). */
void quad8_derivatives(double a, double b, double *dNa, double *dNb);
/* Z = X·Y for row-major X (m × n), Y (n × p), Z (m × p); each entry summed
 * from 0 over the inner index in ascending order. */
void dense_product(const double *X, const double *Y, double *Z, int32_t m, int32_t n,
                   int32_t p);

/* ---- Element masses from a density ------------------------------------- */

/* Consistent (the formulation's own shape functions) or lumped (diagonal). */
enum mass_kind { mass_consistent = 0, mass_lumped = 1 };

/* The argument list of every density mass routine:
 *   elem_no, xy, km, ep, nenode, ncoor, nepar  as for the element routines
 *   rho   the element's density: mass per unit length for the line types
 *         10, 110, 15, 17, 20, 120; mass per unit area ρ·h for 1036 and
 *         1416; the coefficient of the mass term for the scalar field 2036
 *   kind  mass_consistent or mass_lumped
 *   me    out: nd × nd row-major, both triangles, every entry written; nd
 *         and the DOF order are those of the type's ke (global directions)
 * A routine returns 1, or 0 without a message for an element that its
 * stiffness routine refuses (that routine has reported it). */
#define TORVAK_MASS_ARGS                                                                       \
    int32_t elem_no, const double *xy, const int32_t *km, const double *ep, int32_t nenode,    \
        int32_t ncoor, int32_t nepar, double rho, int32_t kind, double *me

/* The mass of element elem_no of type type_code into me. Returns 1, or 0
 * when the element is refused, the kind is neither of mass_kind, or the type
 * has no density mass (10015, 10020, user and unknown codes). */
int32_t density_mass(int32_t type_code, TORVAK_MASS_ARGS);
/* 1 for the nine types that density_mass serves, else 0. */
int32_t has_density_mass(int32_t type_code);

int32_t plane_truss_mass(TORVAK_MASS_ARGS);         /* type 10 */
int32_t space_truss_mass(TORVAK_MASS_ARGS);         /* type 110 */
int32_t beam_density_mass(TORVAK_MASS_ARGS);        /* types 15 and 17 */
int32_t plane_frame_density_mass(TORVAK_MASS_ARGS); /* type 20 */
int32_t space_frame_density_mass(TORVAK_MASS_ARGS); /* type 120; ep 3 Iy, 4 Iz, 6 A */
int32_t plane_triangle_mass(TORVAK_MASS_ARGS);      /* type 1036; ep 3 ν, area test */
int32_t scalar_triangle_mass(TORVAK_MASS_ARGS);     /* type 2036 */
int32_t plane_quad8_mass(TORVAK_MASS_ARGS);         /* type 1416 */

/* Hermite beam masses, 4 × 4 (w, θ per node), both triangles: consistent
 * (also type 10015's) and lumped by HRZ, diag(μL/2, μL³/78, μL/2, μL³/78). */
void beam_consistent_mass(double mu, double L, double *me);
void beam_lumped_mass(double mu, double L, double *me);
/* Consistent plane frame mass in global directions, 6 × 6 (ux, uy, θ per
 * node), of a member with cosine c and sine s (also type 10020's). */
void plane_frame_consistent_mass(double mu, double L, double c, double s, double *me);
/* Components d of xb − xa over ncomp (1 to 3) coordinates; returns the
 * length as the line types' stiffness routines compute it. */
double member_length(int32_t elem_no, const double *xy, const int32_t *km, int32_t nenode,
                     int32_t ncoor, int32_t ncomp, double *d);
/* Space frame: axes R (rows ex, ey, ez) of a member with components d and
 * length L, and a = Tᵀ·k·T of a local 12 × 12 matrix k. */
void space_frame_axes(const double *d, double L, double *R);
void space_frame_to_global(const double *R, const double *k, double *a);
/* Scalar mass of a linear simplex of nodes nodes and mass total into ms. */
void linear_simplex_mass(double total, int32_t nodes, int32_t kind, double *ms);
/* me (nodes·ndir square) carrying the scalar mass ms in each direction. */
void spread_directions(const double *ms, int32_t nodes, int32_t ndir, double *me);
/* d = the HRZ diagonal of the scalar mass m (n × n) for the mass total. */
void hrz_diagonal(const double *m, int32_t n, double total, double *d);
/* Radon's seven-point triangle rule: area coordinates and weights (sum 1). */
enum { triangle_7_points = 7 };
void triangle_7point(double *l1, double *l2, double *l3, double *w);
/* The eight serendipity shape functions at (a, b). */
void quad8_shape(double a, double b, double *N);
/* The Jacobian J (J11, J12, J21, J22) of the quadrilateral's map from the
 * derivatives at one point and the node coordinates; returns det J. */
double quad8_jacobian(const double *dNa, const double *dNb, const double *X, const double *Y,
                      double *J);
/* x[k], y[k] of the element's node positions k = 0 ... nodes − 1. */
void element_plane_xy(int32_t elem_no, const double *xy, const int32_t *km, int32_t nenode,
                      int32_t ncoor, int32_t nodes, double *x, double *y);

} // namespace torvak

#endif
