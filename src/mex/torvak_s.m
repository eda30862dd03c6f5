% TORVAK_S  Lowest natural vibration modes of a linear finite-element model.
%
%   [nconv, omega, modes] = torvak_s(neig, xy, km, ep, kr, mk, sc)
%   [nconv, omega, modes] = torvak_s(neig, ncoor, ndof, nenode, nepar, ...
%                                    nelem, nnode, xy, km, ep, kr, mk, sc)
%   [nconv, omega, modes, info] = torvak_s(..., options)
%
%   Assembles the stiffness matrix K and the mass matrix M of the model in
%   symmetric band storage (element masses from the element parameters or
%   from the option density), adds the nodal masses mk to the diagonal of
%   M and the nodal springs sc to the diagonal of K, removes the supported
%   degrees of freedom (DOFs) and solves K*x = lambda*M*x for the neig
%   smallest eigenvalues by simultaneous inverse iteration. It returns the
%   circular frequencies omega = sqrt(lambda) and, when asked for, the mode
%   shapes.
%
%   CALLING FORMS
%
%   Matrix form (first line above): the model sizes are taken from the
%   shapes of the matrices: nnode = rows of xy, ncoor = columns of xy,
%   nelem = rows of km, nenode = columns of km, nepar = columns of ep,
%   ndof = columns of kr. The rows of ep must equal the rows of km, and the
%   rows of kr the rows of xy.
%
%   Counts form (second line): the six sizes are given as scalars after
%   neig. This form is chosen whenever the second argument is 1 x 1, so it is
%   needed for a model whose xy is 1 x 1 (one node with one coordinate).
%   It needs at least 11 inputs.
%
%   mk and sc are optional; an absent one counts as all zeros. To give sc
%   without masses pass mk = zeros(size(kr)). At least two outputs must be
%   requested; the mode shapes are computed in either case but returned only
%   as the third output. A 1 x 1 struct as the last input holds options (see
%   OPTIONS); it is taken off the inputs before they are read, so the
%   counts and positions above are those of the inputs without it.
%
%   INPUTS
%
%   neig    number of wanted eigenpairs (lowest first), >= 0; a fraction is
%           truncated, as are the six counts of the counts form.
%           At most one eigenpair per free DOF exists, and at most one
%           finite eigenpair per free DOF that carries mass (a positive
%           diagonal entry of M): a larger neig is reduced to the smaller
%           of these counts (with the warning torvak_s:fewerModes), and
%           the call then returns what a call with that neig returns.
%   ncoor   coordinates per node (counts form only)
%   ndof    DOFs per node, 1 ... 9 (counts form only)
%   nenode  nodes per element (counts form only)
%   nepar   parameters per element (counts form only)
%   nelem   number of elements (counts form only)
%   nnode   number of nodes (counts form only)
%   xy      nnode x ncoor, node coordinates, one row per node.
%   km      nelem x nenode, incidences: the node numbers of each element in
%           the node order of its element type (see below). Every entry must
%           be a node number 1 ... nnode; a value v is taken as fix(v + 0.1),
%           so 2.95 is node 3 and 2.85 is node 2.
%   ep      nelem x nepar, element parameters, one row per element; the
%           meaning of the columns depends on the element type (see below).
%   kr      nnode x ndof, supports: an entry exactly 1.0 marks the DOF as
%           supported (held at zero); any other value (0, 2, 0.999, -1)
%           leaves it free.
%   mk      nnode x ndof, lumped nodal masses per node and DOF (optional);
%           they add to the element masses (see ELEMENT MASSES).
%   sc      nnode x ndof, nodal spring stiffnesses to ground per node and
%           DOF (optional).
%
%   Every value of neig, the counts, xy, ep, kr, mk and sc must be finite
%   (NaN or Inf is an error, torvak_s:value; in km it is a node number out
%   of range). Inputs may be of any numeric class, logical or sparse; a
%   complex input is read only when its imaginary part is all zero, any
%   other is an error (torvak_s:notNumeric).
%
%   Row j, column d of kr, mk and sc belongs to DOF d of node j, in the DOF
%   order of the element type. A model matrix may also be given as a single
%   row or column of the right number of values; it is then read row by row
%   of the model matrix (node by node): a 1 x 6 xy for three plane nodes
%   holds x1, y1, x2, y2, x3, y3.
%
%   Any consistent units serve. In N, m and kg (EA in N, EI in N m^2, E in
%   N/m^2, mass per length in kg/m, nodal masses in kg, springs in N/m or
%   N m per radian) omega comes out in rad/s.
%
%   OUTPUTS
%
%   nconv   number of eigenpairs found.
%   omega   1 x nconv, circular frequencies in rad/s (omega = 2*pi*f, and
%           omega^2 is the eigenvalue lambda), lowest first as the iteration
%           delivers them.
%   modes   (nnode*ndof) x nconv, column i is the mode shape of omega(i),
%           scaled to unit Euclidean length (its sign is arbitrary). Row
%           r = (node-1)*ndof + dof holds DOF dof of that node (r 1-based,
%           dof = 1 ... ndof); the rows of supported DOFs are zero.
%           Reshape with reshape(modes(:, i), ndof, nnode).'.
%           With options.normalise = 'mass' each column is scaled instead
%           to modes(:, i)' * M * modes(:, i) = 1, its sign unchanged.
%   info    (only when four outputs are requested) a struct that tells how
%           the call went:
%     status            'converged'      every returned pair settled
%                       'pass_limit'     the pass limit stopped the iteration
%                       'no_free_dof'    every DOF is supported
%                       'not_positive_definite'  K was refused (see row)
%                       'no_memory'      no memory for K and M or the solver
%                       'assembly_failed' no memory for the element matrices
%                       'vectors_lost'   every vector vanished: M is zero at
%                                        the free DOFs (no mass?)
%                       'no_vectors'     neig was 0
%                       'sturm_mismatch' (solver 'lanczos') the Sturm
%                                        count finds more eigenvalues
%                                        below its shift than were found:
%                                        a mode is missing (see CHOOSING
%                                        A SOLVER); the pairs returned hold
%                       'sturm_surplus'  (solver 'lanczos') the count finds
%                                        fewer: a returned pair is no
%                                        eigenvalue of its own there (found
%                                        twice?)
%                       'sturm_unchecked' (solver 'lanczos') no count could
%                                        be made (pivots too small): the
%                                        pairs meet their residual bound,
%                                        completeness is unknown
%                       'rejected'       no computed pair passed the
%                                        residual test (see residual)
%                       'overflow'       (solver 'lanczos') the solver's
%                                        numbers left the range of doubles
%                                        (a model scaled over very many
%                                        decades); no pairs
%                       'interrupted'    never returned: a call stopped by
%                                        Ctrl-C ends in an error
%     n                 order of the system after the supports are removed
%     hbw               half bandwidth (as in the report)
%     passes            passes of the iteration, negative when the pass
%                       limit stopped it (as in the report); 0 if none ran
%     assembly_seconds, solve_seconds   the wall-clock durations of the
%                       assembly and of the solver (the report prints the
%                       processor time of the same phases, which sums the
%                       time of every thread and can exceed the wall time)
%     residual          1 x nconv, the backward error of each pair,
%                       norm(K*x - lambda*M*x) / ((norm(K,1) +
%                       lambda*norm(M,1)) * norm(x)) over the free DOFs;
%                       a computed pair is returned only when this is at
%                       most sqrt(tol) (1e-4 with the default tol), the
%                       accuracy that settled eigenvalues leave the
%                       vectors; the pairs that pass keep their order
%     row, node, dof, pivot   for 'not_positive_definite' only (else []):
%                       the refused row of the reduced system (1-based),
%                       the node and its DOF (1 ... ndof) that row belongs
%                       to, and the pivot found there (zero or negative, or
%                       tiny against the earlier ones)
%     sturm             (solver 'lanczos' only, else []) the number of
%                       eigenvalues below a shift just above the last
%                       returned one, counted by the Sturm check; with
%                       the option range the 1 x 2 row [count below
%                       wlo^2, count below whi^2] (see RANGE), -1 for a
%                       count not made, [] when neither was
%     hbw_given         the half bandwidth of the nodes as numbered by the
%                       caller (equal to hbw unless options.renumber)
%     K, M              sparse (nnode*ndof) x (nnode*ndof) stiffness and
%                       mass matrices as assembled, springs sc on K, the
%                       element masses (option density or the types'
%                       own) and nodal masses mk on M, before the supports
%                       are removed, in the row order of modes; [] when the
%                       assembly did not complete. They are kept only when
%                       info is requested.
%     element_type      the type code that ncoor, ndof, nenode and nepar
%                       select (see ELEMENT TYPES), 0 when none fits; one
%                       column more or less in ep can select another type
%                       (a 10020 frame with a fourth ep column is type 20,
%                       without member mass)
%     supports_seconds  the wall-clock duration of the removal of the
%                       supported DOFs from K and M (0 if not reached)
%     threads           the threads the solver ran with: options.threads
%                       capped to the cores the process may use, or the
%                       automatic count (0 if no solver ran)
%     storage           the storage of K and M that ran: 'band' or
%                       'sparse' (see STORAGE); '' when the analysis ended
%                       before it was chosen
%     factor_entries    the entries of the factor of K: n*hbw for the
%                       band, the count CHOLMOD's analysis gives for sparse
%                       storage
%     rigid             (option free only, else []) the number of zero
%                       frequencies, by a Sturm count: the eigenvalues
%                       below 1e-12*norm(K,1)/norm(M,1) over the free DOFs
%                       (rigid-body modes and mechanisms, see FREE); []
%                       when the count could not be made
%     shift             (options free and range only, else []) 1 x m, the
%                       shifts sigma of the factorisations K - sigma*M the
%                       solver worked with, in the order used (at most 64
%                       listed)
%
%   A failing analysis is not an error: when K is not positive definite
%   after the supports are removed (a mechanism, too few supports), when
%   every DOF is supported, or when there is not enough memory for K and M,
%   the call returns nconv = 0, a 1 x 0 omega and an (nnode*ndof) x 0 modes,
%   and raises the warning torvak_s:noModes with the reason; info.status
%   tells it too. Errors in the arguments (wrong shapes, node numbers out of
%   range, ndof above 9, a negative count, NaN or Inf, a complex value)
%   stop the call with an error message in German and an identifier (see
%   ERRORS AND WARNINGS).
%
%   OPTIONS
%
%   A 1 x 1 struct as the last input, each field optional; an empty value
%   ([] or '') keeps the default. Field names are case-sensitive, the text
%   values are not.
%
%   report     true (default) or false (also 1 or 0): false prints no
%              report line.
%   threads    threads of the solver, a whole number 1 ... 256, at most
%              the cores the process may use (a larger count is capped to
%              them; info.threads tells the count used). Default:
%              automatic, see SOLVER AND REPORT: it takes only the cores
%              that no other running task holds, so a loaded machine or
%              parallel workers are not oversubscribed. The results are
%              the same bits for every value.
%   tol        tolerance, 1e-14 ... 1e-2 (default 1e-8): for 'inverse'
%              the relative change of each eigenvalue from one pass to the
%              next (below 1e-14 it settles on rounding only, above 1e-2 a
%              settled pair can be far from an eigenpair); for
%              'lanczos' the residual bound of each pair relative to 1/lambda
%              (the eigenvalues then come out far more accurately, about
%              tol^2).
%   maxit      pass limit, a whole number 1 ... 2147483646 (default 10000;
%              the iteration stops after maxit + 1 passes; for 'lanczos'
%              the limit of its block steps).
%   normalise  'length' (default): modes of unit Euclidean length; 'mass':
%              modes scaled to x'*M*x = 1.
%   solver     'inverse' (default): simultaneous inverse iteration;
%              'lanczos': block Lanczos with a Sturm check (see CHOOSING A
%              SOLVER). free = true and range select 'lanczos' when
%              solver is not given; with solver 'inverse' they are an
%              error.
%   storage    (solver 'lanczos') 'auto' (default), 'band' or 'sparse':
%              how K and M are held and factorised (see STORAGE). The
%              default solver always runs on the band; 'sparse' with it is
%              an error, as is 'sparse' in a module built without CHOLMOD.
%   renumber   false (default) or true: renumber the nodes in reverse
%              Cuthill-McKee order before the analysis, for a small half
%              bandwidth; omega, modes, info.K and info.M come back in the
%              caller's node order, info.hbw is the half bandwidth used and
%              info.hbw_given the one without renumbering. Where the new
%              order would not narrow the band (nodes already numbered
%              across), the caller's numbering is kept. With the
%              default solver the bits then differ from the call without
%              renumbering (the sums run in another order); the
%              frequencies agree to rounding.
%   density    the mass of the elements: one value for every element, or
%              a vector of nelem values, one per row of km; each finite
%              and >= 0 (default: none). Mass per unit length for the line
%              elements, per unit area (rho*h) for the plane elements, the
%              coefficient of the mass term for the scalar field (see
%              ELEMENT MASSES). The element masses enter M beside the
%              nodal masses mk, which still add, for both solvers; info.M
%              holds the sum. Types 10015 and 10020 refuse it: their ep
%              holds their mass.
%   free       false (default) or true (also 0 or 1): K may be singular,
%              a structure without supports that floats freely; the
%              rigid-body modes come back first, with omega >= 0 (see
%              FREE). It selects the solver 'lanczos'.
%   range      [wlo whi] (a 1 x 2 or 2 x 1 real vector, rad/s): every
%              pair with wlo <= omega <= whi, at most neig of them, the
%              lowest (see RANGE); wlo finite and >= 0, whi > wlo, whi
%              may be Inf. It selects the solver 'lanczos'.
%   mass       'consistent' (default): the element mass matrices from the
%              element's own interpolation; 'lumped': diagonal ones of the
%              same total mass per direction (see ELEMENT MASSES). It acts
%              on the masses from density only: without density it has no
%              effect. Consistent mass gives frequencies above the
%              converged ones, lumped mass mostly below.
%
%   Without an options struct, or with one that sets only defaults or
%   empty values (mass excepted, see above; free = false is a default), the
%   results are those of the plain call, to the bit; so are they with
%   density 0.
%
%   ERRORS AND WARNINGS
%
%   Errors stop the call; each carries an identifier for try/catch
%   (err.identifier). The messages (Octave puts "torvak_s: " in front):
%
%   torvak_s:nargout     "Hoechstens vier Ausgabewerte werden von torvak_s
%                        erzeugt."  more than four outputs requested (this
%                        is checked first); "Mindesetens zwei Ausgabewerte
%                        werden von torvak_s erzeugt."  fewer than two.
%   torvak_s:nargin      "Mindesetens 5 Eingabewerte werden von torvak_s
%                        erwartet."  fewer than five inputs;
%                        "Nicht genuegend Eingabewerte fuer torvak_s."
%                        counts form (argument 2 is 1 x 1) with fewer than
%                        eleven inputs.
%   torvak_s:notNumeric  "Eingabewert <k> von torvak_s muss eine numerische
%                        Matrix sein."  input k is not numeric or logical;
%                        "Eingabewert <k> von torvak_s muss eine reelle
%                        Matrix sein (Imaginaerteil nicht null)."  input k
%                        is complex with an imaginary part that is not
%                        zero (NaN included).
%   torvak_s:size        "Zeilenanzahl der Koinzidenzmatrix km und der
%                        Elementparametermatrix el muessen uebereinstimmen."
%                        and "Zeilenanzahl der Koordinatenmatrix xy und der
%                        Randbedingungsmatrixmatrix kr muessen
%                        uebereinstimmen."  row counts differ (matrix form);
%                        "Anzahl der Elemente der ... ist nicht korrekt."
%                        an input of xy, km, ep, mk, sc holds the wrong
%                        number of values; "Falsche Spaltenanzahl der ..."
%                        and "Falsche Zeilenanzahl der ..."  wrong columns
%                        or rows; "Falsche Dimension der
%                        Randbedingungsmatrix kr."  kr is not nnode x ndof
%                        (or a vector shorter than nnode*ndof).
%   torvak_s:value       "Anzahl der Eigenwerte neig muss eine
%                        nichtnegative ganze Zahl sein."  neig negative,
%                        not finite or empty; "Modellgroessen ncoor, ndof,
%                        nenode, nepar, nelem und nnode muessen
%                        nichtnegative ganze Zahlen sein."  the same for a
%                        count of the counts form; "Mehr als 9
%                        Freiheitsgrade je Knoten werden von torvak_s nicht
%                        unterstuetzt."  ndof above 9; "Knotennummern der
%                        Koinzidenzmatrix km muessen zwischen 1 und nnode
%                        liegen."  a node number of km out of range (NaN
%                        and Inf included); "Werte der ... muessen endlich
%                        sein (kein NaN oder Inf)."  NaN or Inf anywhere in
%                        xy (Koordinatenmatrix), ep (Elementparametermatrix),
%                        mk (Matrix der Knotenmassen), kr
%                        (Randbedingungsmatrix) or sc
%                        (Federsteifigkeitsmatrix), tested after the other
%                        checks of that input; NaN or Inf in any value of
%                        neig or of a count gives the message of neig or
%                        of the counts above.
%   torvak_s:noMemory    "torvak_s: Nicht genuegend Speicher fuer
%                        FEM-Modell."  the model, the results or info do
%                        not fit in memory.
%   torvak_s:options     "Unbekannte Option <name> fuer torvak_s."  a field
%                        of the options struct that does not exist;
%                        "Option <name> von torvak_s hat einen ungueltigen
%                        Wert."  a value of the wrong class, size or range
%                        (density: text, a cell, logical, complex or a
%                        matrix);
%                        "Werte der Option density von torvak_s muessen
%                        endlich und nicht negativ sein."  a density below
%                        zero, NaN or Inf; "Option density von torvak_s
%                        muss ein Wert oder ein Vektor mit nelem = <n>
%                        Werten sein."  a vector of another length;
%                        "Option density von torvak_s gilt nicht fuer den
%                        Elementtyp <code>: seine Parameter ep enthalten
%                        die Masse bereits."  density for type 10015 or
%                        10020;
%                        "Option range von torvak_s muss [wlo whi] in
%                        rad/s sein: wlo endlich und nicht negativ, whi
%                        groesser als wlo (Inf erlaubt)."  a numeric range
%                        that is no such window (range as text, a cell,
%                        logical or complex: the message above);
%                        "Option free = true von torvak_s gilt nur mit
%                        solver = 'lanczos', den sie ohne die Option
%                        solver selbst waehlt."  free with solver
%                        'inverse' given, and the same for range
%                        ("Option range von torvak_s gilt ...") and for
%                        both ("Optionen free und range von torvak_s
%                        gelten ... selbst waehlen.").
%   torvak_s:interrupted "Berechnung von torvak_s abgebrochen."  the call
%                        was stopped with Ctrl-C. Everything it held is
%                        released, and Octave or MATLAB carries on.
%
%   Warnings, raised when the call returns fewer eigenpairs than asked,
%   fewer than its window holds (option range) or leaves elements out;
%   warning('off', id) silences each. They are not part of the report.
%
%   torvak_s:elementSkipped  elements took no part in K and M: no type
%                        fits the counts (see ELEMENT TYPES), or the
%                        element's own routine refused it (a line element
%                        of length below 1e-8, a triangle of nearly no
%                        area). The text gives their number, the first
%                        three and why; it comes before the other warnings
%                        of the call, and the results are those of the
%                        model without these elements.
%   torvak_s:noModes     nconv = 0 with pairs wanted; the text gives the
%                        reason: for a refused K the row, node and DOF and
%                        the likely causes (a mechanism or too few
%                        supports, a negative or zero stiffness parameter,
%                        a wrongly ordered element), and that free = true
%                        takes a singular K; with free = true a refused
%                        K - sigma*M at the same place: K is not positive
%                        semi-definite, or K and M share a null direction
%                        (a DOF with neither stiffness nor mass); every
%                        DOF supported; no mass at the free DOFs; no
%                        memory; the pass limit reached before any pair
%                        settled. With range the pairs wanted are those in
%                        the window, at most neig: an empty window is no
%                        warning.
%   torvak_s:passLimit   the pass limit stopped the iteration with some,
%                        but not all, pairs settled.
%   torvak_s:sturm       (solver 'lanczos') the Sturm count did not match
%                        the eigenvalues found, even after the solver went
%                        on looking: a mode may be missing.
%   torvak_s:fewerModes  neig exceeds the number of free DOFs, or of the
%                        free DOFs that carry mass (M singular: DOFs
%                        without mass): the call iterates with one vector
%                        per such DOF and returns at most that many pairs;
%                        or the iteration settled with fewer pairs than
%                        asked because vectors vanished in the
%                        M-orthonormalisation (M is singular or not
%                        positive definite at the free DOFs: DOFs without
%                        mass, negative masses); or computed pairs were
%                        dropped because their backward error (see
%                        info.residual) exceeded sqrt(tol), tol 1e-8 by
%                        default.
%   torvak_s:rangeCapped (option range) the window held more than neig
%                        pairs: the text gives the window in rad/s and how
%                        many it holds (for whi = Inf only that there are
%                        more); the lowest neig of them came back. It
%                        comes after the other warnings of the call.
%
%   Ctrl-C stops a running call within a fraction of a second: the solver
%   looks for it after every pass and during the factorisation and the
%   assembly. With sparse storage only CHOLMOD's ordering runs without a
%   question (0.3 s for the 3D frame under STORAGE, 0.1 s for a 2D mesh of
%   100 000 DOFs); the factorisations and the solves look for it after
%   every supernode. With solver 'lanczos' the small projected eigenvalue
%   problem is asked between its LAPACK steps; its tridiagonal eigenvalue
%   step (0.1 s for a basis of 600 vectors, some 300 modes, 0.8 s at 1200
%   and 6 s at 2400 with the reference LAPACK) runs on a thread of its own
%   for a large basis while the call keeps looking for Ctrl-C: the call
%   ends at once, and that step finishes in the background (it uses a core
%   until then; clear torvak_s waits for it).
%
%   ELEMENT TYPES
%
%   All elements of one model have the same type. It is identified from the
%   four sizes ncoor, ndof, nodes per element (nenode) and nepar, which must
%   match one row of this table exactly:
%
%   code   element                         ncoor ndof nodes nepar  DOFs
%   10     plane truss bar                   2     2    2     1    ux uy
%   110    space truss bar                   3     3    2     1    ux uy uz
%   15     beam with line load               1     2    2     3    w th
%   17     beam on elastic foundation        1     2    2     4    w th
%   10015  beam with consistent mass         1     2    2     2    w th
%   20     plane frame with line load        2     3    2     4    ux uy th
%   10020  plane frame, consistent mass      2     3    2     3    ux uy th
%   120    space frame member                3     6    2     6    ux uy uz
%                                                                  thx thy thz
%   1036   constant-strain triangle          2     2    3     3    ux uy
%   2036   six-node triangle, scalar field   2     1    6     0    u
%   1416   eight-node quadrilateral          2     2    8     3    ux uy
%
%   (w deflection, th rotation; thx, thy, thz rotations about x, y, z.)
%
%   Any other combination matches no type: its elements then add nothing
%   (warning torvak_s:elementSkipped, info.element_type = 0), and the
%   analysis normally ends with nconv = 0. For type 2036 pass ep as
%   zeros(nelem, 0).
%
%   Columns of ep, per type:
%
%   10, 110  EA (axial stiffness)
%   15       EI, q1, q2   (bending stiffness; line load at the first and at
%                          the second node of the element)
%   17       EI, q1, q2, k (as 15, plus the foundation modulus k per unit
%                          length)
%   10015    EI, mu        (bending stiffness, mass per unit length)
%   20       EI, EA, q1, q2 (line load across the member, positive in the
%                          member direction turned by +90 degrees)
%   10020    EI, EA, mu    (mass per unit length, axial and transverse)
%   120      E, G, Iy, Iz, It, A  (Young's and shear modulus, second moments
%                          about the local y and z axes, torsion constant,
%                          area). Local x runs from node 1 to node 2, local y
%                          is horizontal (global z cross local x), local z =
%                          local x cross local y; for a member parallel to
%                          global z, local y is global y.
%   1036     h, E, nu      (thickness, Young's modulus, Poisson's ratio;
%                          plane stress)
%   2036     (none)        (Laplace operator with unit coefficient: the
%                          stiffness is the integral of grad(u)'*grad(v))
%   1416     h, E, nu      (thickness, Young's modulus, Poisson's ratio;
%                          plane stress, 3 x 3 Gauss rule)
%
%   Mass: types 10015 and 10020 contribute the consistent mass matrix of
%   their column mu. All other types have no mass in ep: their element
%   masses come from the option density (see ELEMENT MASSES); without it
%   the mass of such a model comes from mk alone, so mk must give mass to
%   every free DOF that should move. The line loads q1, q2 of types 15, 17
%   and 20 and the source vector of type 2036 are static loads: they do not
%   enter the mass matrix and do not affect the frequencies.
%
%   ELEMENT MASSES
%
%   What the option density (mu below, of one element; L its length, A its
%   area) means per type, and the mass matrices it gives, 'consistent'
%   first, then 'lumped':
%
%   10, 110  mass per unit length: mu*L/6*[2 1; 1 2] in each direction;
%            lumped mu*L/2 on each translation (the row sums).
%   15, 17   mass per unit length: the Hermite beam's mu*L/420*[156 22L
%            54 -13L; ...] (as 10015); lumped mu*L/2 on each deflection
%            and mu*L^3/78 on each rotation.
%   20       mass per unit length, axial and transverse: the bar's and
%            the beam's matrices in the member's axes, turned to global
%            axes like the stiffness (as 10020); lumped as 10 and 15.
%   120      mass per unit length: the bar's and the beam's matrices
%            (bending about local y and z), and for the torsion the polar
%            inertia mu*(Iy + Iz)/A per unit length (ep columns 3, 4 and
%            6) as a bar's; lumped as 20 on translations and bending, with
%            mu*(Iy + Iz)/A*L/2 on each torsion; each node's rotational
%            3 x 3 block is turned to global axes, so it is diagonal only
%            for members along an axis.
%   1036     mass per unit area, rho*h: A/12*[2 1 1; 1 2 1; 1 1 2] in
%            each direction; lumped mu*A/3 on each corner (the row sums).
%   2036     the coefficient c of the mass term, K*u = lambda*M*u standing
%            for -Laplace(u) = lambda*c*u (a membrane of tension S and
%            mass m per unit area: c = m/S): the integral of c*N'*N with
%            the element's quadratic shape functions N; lumped by HRZ:
%            the diagonal of the consistent matrix scaled to c*A, c*A/19
%            on each corner and 16*c*A/57 on each mid-side node.
%   1416     mass per unit area, rho*h: the quadratic shape functions with
%            the 3 x 3 Gauss rule; lumped by HRZ, the diagonal scaled to
%            the element's mass in each direction (a rectangle: 3/76 of it
%            on each corner, 16/76 on each mid-side node).
%   10015, 10020  refuse density (torvak_s:options): ep holds mu.
%
%   Half the mass at each end alone would leave a beam's rotations without
%   mass; the lumped beams and frames use HRZ instead: the diagonal 156,
%   4L^2, 156, 4L^2 of the Hermite matrix scaled so that the deflections
%   carry mu*L, which puts mu*L^3/78 on each rotation. That share is
%   positive, so M stays non-singular and every free DOF keeps a finite
%   frequency, and it shrinks with L^3, so it hardly moves the low modes
%   of a fine mesh.
%
%   NODE ORDER
%
%   Line elements: node 1, then node 2 of the row of km. The constant-strain
%   triangle (1036) takes its three corners in either orientation. The
%   six-node triangle (2036) takes the corners 1, 2, 3 counterclockwise,
%   then the mid-side nodes 4 on side 1-2, 5 on side 2-3, 6 on side 3-1.
%   The element is straight-sided: the coordinates of nodes 4 to 6 are not
%   read. Corners given clockwise negate its stiffness.
%
%              3
%              | \
%              6   5
%              |     \
%              1 --4-- 2
%
%   The eight-node quadrilateral (1416) numbers its nodes as in its natural
%   square (a, b) in [-1, 1]^2: corners 1 (1, 1), 2 (1, -1), 3 (-1, 1),
%   4 (-1, -1), then the mid-side nodes 5 (1, 0), 6 (-1, 0), 7 (0, 1),
%   8 (0, -1). With x to the right and y upwards:
%
%              3 ---- 7 ---- 1
%              |             |
%              6             5
%              |             |
%              4 ---- 8 ---- 2
%
%   The corners taken in the order 1, 2, 4, 3 must run clockwise, as in the
%   picture; if they run counterclockwise the element's stiffness comes out
%   negated. Mid-side nodes off the midpoints give curved sides.
%
%   SOLVER AND REPORT
%
%   Simultaneous inverse iteration with M-orthonormalisation (classical
%   Gram-Schmidt) on a band Cholesky factor of K, relative tolerance 1e-8 on
%   the eigenvalues, at most 10001 passes. When the limit is reached the
%   call returns the leading eigenpairs that had converged, and the report
%   shows the pass count negated. Memory and time grow with the half
%   bandwidth, ndof*(largest node-number difference within an element + 1):
%   number the nodes across the short direction of a long structure.
%
%   Large models are solved on several threads: one per 2^20 of
%   n*hbw*neig, at most the cores the Octave or MATLAB process may use
%   (taskset or a container's cpuset is respected) that no other running
%   task holds at the start of the solution (on Linux, from the count of
%   running tasks), so that a busy machine, or parallel workers that each
%   solve a model, are not oversubscribed. The results are the same bits
%   for every number of threads.
%
%   CHOOSING A SOLVER
%
%   'inverse', the default, is the simultaneous inverse iteration above:
%   robust, its results fixed to the bit. It needs many passes when
%   eigenvalues lie close together, and its stopping test (the estimates
%   stop changing) can stop before the vectors are accurate.
%
%   'lanczos' builds a Krylov basis of the operator inv(K)*M block by block
%   from one band Cholesky factor of K, keeps it M-orthonormal (every new
%   block is orthogonalised against all earlier ones, so no mode appears
%   twice), and, once the basis is full, takes the leading eigenpairs of
%   the small projected matrix (LAPACK's dsytrd, dstemr and dormtr); it
%   then keeps the wanted vectors and goes on (thick restart). A pair is accepted when its
%   residual is below tol: it needs far fewer operator steps than inverse
%   iteration needs passes (measured: 19 to 53 steps of two vectors for 10
%   to 50 modes of a 160-storey frame and an 800-quad plate, where inverse
%   iteration took 63 to 2952 passes; on one core it took 0.4 to about 1
%   times the time of Octave's eigs on the assembled K and M for 5 to 100
%   modes of a beam, a frame, a plate and a wall), and its frequencies are
%   accurate to about 1e-12. Mass matrices with massless
%   DOFs are fine: only finite eigenvalues come back.
%
%   The Sturm check makes sure that no mode was skipped. A Krylov method
%   could in principle miss a mode (when the start vectors contain nothing
%   of it). So after convergence the solver factorises K - sigma*M, with
%   sigma just above the highest frequency it returns (squared), as
%   L*D*L'. By Sylvester's law of inertia, the number of negative entries
%   of D equals the number of eigenvalues below sigma. If that count
%   equals the number of eigenvalues found below sigma, none is missing;
%   if it is larger, the solver adds new start vectors and goes on until
%   the count matches (or, failing that, returns with status
%   'sturm_mismatch' and the warning torvak_s:sturm). A count below the
%   number found gives 'sturm_surplus', a count that cannot be made
%   (pivots too small) 'sturm_unchecked', each with its own
%   torvak_s:sturm text. The count is in info.sturm.
%
%   Choose 'lanczos' for many modes (20 and more), for closely spaced or
%   repeated frequencies (symmetric structures), or when the modes must be
%   accurate; keep 'inverse' where results must match earlier ones to the
%   bit. Its results are the same bits for every thread count too, as long
%   as the host's LAPACK gives the same bits (it solves only the small
%   projected problem).
%
%   STORAGE
%
%   The band holds ndof*(d+1) values per row, d the largest difference of
%   node numbers within an element: cheap for beams, frames and strips
%   numbered across, but a square 2D mesh or a 3D frame has a band that
%   grows with the mesh, and a mesh generator's numbering can make it as
%   wide as K. With storage 'sparse' the Lanczos solver assembles K and M
%   straight into compressed columns (the same sums, so info.K and info.M
%   are the same bits), orders them with SuiteSparse's CHOLMOD (minimum
%   degree or nested dissection, whichever fills less), and factorises K
%   as L*D*L' on the supernodes of CHOLMOD's analysis; the Sturm count is
%   the same factorisation of K - sigma*M. Any node
%   numbering then gives the same time. 'auto' takes sparse storage from
%   200 free DOFs on when CHOLMOD's analysis predicts a factor below 0.35
%   of the band's (below 0.7 from 5000 free DOFs on), else the band: a
%   model of small bandwidth stays on the band kernels, which do more per
%   entry. Measured against Octave's eigs(K, M, 10, 'sm') on one core:
%   0.50 times its time on a 100 x 100 quad8 square (60 400 DOFs), 0.53 on
%   a 400 x 40 quad8 plate, 0.33 on a 1000 x 100 one (604 000 DOFs), 0.38
%   on a 3D frame of 20 x 20 bays and 30 storeys (79 380 DOFs), each with
%   the Sturm count; see the README. The results are the same bits
%   for every threads value and whatever BLAS the host has: the
%   factorisations, products and solves of sparse storage are the
%   module's own loops, each sum in a fixed order (CHOLMOD only orders and
%   analyses). With sparse storage a refused K is reported at the first
%   row of the fill-reducing order whose pivot fails, which can be another
%   row of the same mechanism than the band reports, with its own pivot.
%
%   FREE
%
%   A structure without supports (an aircraft, a satellite, a ship, a
%   part tested hanging on soft cords) has rigid-body modes: K is
%   singular, and without options the call is refused (torvak_s:noModes).
%   With free = true K may be positive semi-definite: the solver
%   factorises K - sigma*M at negative shifts of its own, where it is
%   positive definite, and returns the lowest neig pairs, the rigid-body
%   modes first, every omega >= 0. An eigenvalue below
%   1e-12*norm(K,1)/norm(M,1) counts as a zero frequency: info.rigid is
%   their number, by a Sturm count (the negative pivots of K - tau*M at
%   that threshold tau). The solver finds these modes in a run of their
%   own at sigma = -1e-10*norm(K,1)/norm(M,1), then the elastic modes at
%   sigma = minus half the first elastic eigenvalue (as that run
%   estimated it), kept M-orthogonal to the rigid ones, so that the
%   elastic modes keep their accuracy; info.shift lists both. A plane truss or frame without supports has 3 of
%   them, a space frame 6, a beam (types 15 and 10015) 2, the scalar field
%   1. The rigid modes of a repeated zero frequency are any M-orthogonal
%   basis of those motions; their omega is zero to rounding, below
%   sqrt(1e-12*norm(K,1)/norm(M,1)).
%
%   A mechanism in a model that should have none (a missing support, a
%   hinge too many) shows as a rigid mode too: info.rigid is larger than
%   the rigid-body motions of the model, and the shape of the extra mode
%   (among the first columns of modes) points at the part that moves
%   freely. A K that is not positive semi-definite (a negative stiffness),
%   or a DOF with neither stiffness nor mass, is refused at the shift as
%   well, with its own noModes text. Supports may be given with free =
%   true; a supported model without rigid modes gets the frequencies of
%   the plain call to rounding.
%
%   RANGE
%
%   range = [wlo whi] asks for every pair with wlo <= omega <= whi
%   instead of the lowest ones. The solver counts the eigenvalues below
%   wlo^2 and below whi^2 by Sturm counts (factorisations of K - sigma*M
%   at those shifts): their difference is the number of modes in the
%   window, and info.sturm = [count below wlo^2, count below whi^2] proves
%   that none is missing. neig caps the count: a window of more modes
%   returns the lowest neig of them with the warning torvak_s:rangeCapped.
%   With whi = Inf the window has no upper count: the lowest neig pairs
%   from wlo up come back, and the second count of info.sturm is that of
%   the last check, just above the pairs returned. An eigenvalue that lies
%   on an end of the window to rounding (a frequency from an earlier call,
%   say) counts as inside: both ends move outward by 1e-10 (relative, in
%   omega^2) for the counts and for the pairs, and an end whose count
%   cannot be trusted moves on by 1e-7 at a time.
%
%   A wide window is cut into slices of about 40 modes by further Sturm
%   counts; each slice is solved at its centre for the pairs nearest to it
%   (from 0, at the solver's usual shift for the lowest pairs) and proved
%   by its own two counts. Modes within 1e-5 (relative) of a centre are
%   found first and kept apart, so that they cost the others no accuracy.
%   A window up to Inf goes up from wlo in slices of at most 40 pairs,
%   each at a shift between the last pair found and the next, each proved
%   by the count of its own factorisation and its Sturm check. info.shift
%   lists the shifts of the solver's runs. With free = true, wlo = 0
%   includes the rigid-body modes, and so does any wlo up to
%   sqrt(1e-12*norm(K,1)/norm(M,1)), below which a frequency counts as
%   zero. An empty window returns nconv = 0 and no warning; info.sturm
%   then holds two equal counts.
%
%   free and range belong to the solver 'lanczos' and select it when the
%   option solver is not given; with solver 'inverse' they are an error
%   (torvak_s:options). They run on either storage.
%
%   Each call prints a short German progress report: the order n and the
%   half bandwidth hbw, the time spent assembling K and M, the time spent
%   solving, and the number of iterations. A failing analysis cuts the
%   report off after its last completed step.
%
%   EXAMPLE
%
%     % A plane truss bar of length 2 with EA = 8: node 1 is fixed, node 2
%     % moves along the bar only and carries the mass 0.5.
%     xy = [0 0; 2 0];  km = [1 2];  ep = 8;
%     kr = [1 1; 0 1];  mk = [0 0; 0.5 0];
%     [nconv, omega, modes] = torvak_s(1, xy, km, ep, kr, mk)
%     % nconv = 1, omega = sqrt(EA/(L*m)) = 2.8284, modes = [0; 0; 1; 0]
%
%     % The same bar in the counts form: ncoor = 2, ndof = 2, nenode = 2,
%     % nepar = 1, nelem = 1, nnode = 2.
%     [nconv, omega] = torvak_s(1, 2, 2, 2, 1, 1, 2, xy, km, ep, kr, mk)
%
%     % A mass m = 2 on a spring k = 8: one node with one coordinate and one
%     % DOF, no elements. Its 1 x 1 xy needs the counts form.
%     [nconv, omega] = torvak_s(1, 1, 1, 2, 0, 0, 1, 0, zeros(0, 2), ...
%                               zeros(0, 0), 0, 2, 8)
%     % omega = sqrt(k/m) = 2
%
%     % The bar with a mass of 0.25 per unit length instead of the end
%     % mass: consistent, omega = sqrt(3*EA/(mu*L^2)) = 4.899; lumped,
%     % sqrt(2*EA/(mu*L^2)) = 4.
%     [nconv, omega] = torvak_s(1, xy, km, ep, kr, struct('density', 0.25))
%     [nconv, omega] = torvak_s(1, xy, km, ep, kr, ...
%                               struct('density', 0.25, 'mass', 'lumped'))
%
%     % The bar without its support floats freely: a rigid mode (omega 0,
%     % both nodes moving alike) and the bar's own, sqrt(2*EA/(L*m)) = 4.
%     [nconv, omega, modes, info] = torvak_s(2, xy, km, ep, [0 1; 0 1], ...
%                                            [0.5 0; 0.5 0], struct('free', true));
%     % omega = [1e-8 4] (the rigid mode is zero to rounding), info.rigid = 1
%
%     % The bar's frequencies between 3 and 5 rad/s only:
%     [nconv, omega] = torvak_s(2, xy, km, ep, [0 1; 0 1], [0.5 0; 0.5 0], ...
%                               struct('free', true, 'range', [3 5]))
%     % omega = 4, nconv = 1
%
%     % The bar again, without a report, with its mode scaled to unit
%     % modal mass, and its effective modal mass for a ground motion in x:
%     opts = struct('report', false, 'normalise', 'mass');
%     [nconv, omega, modes, info] = torvak_s(1, xy, km, ep, kr, mk, opts);
%     r = torvak_direction('x', 2, 2, 2);   % unit translation in x
%     s = torvak_modal(omega, modes, info.M, r);
%     s.fraction
%     % fraction = 1: the one mode carries all the mass that can move in x
%     torvak_plot(xy, km, modes(:, 1), 2);  % the bar at rest and moved
%
%   The scripts in the folder examples of the project (cantilever_beam,
%   plane_truss_bridge, portal_frame, plate, parameter_sweep) analyse
%   complete models, print their frequencies in rad/s and Hz and their
%   periods, and draw their mode shapes.
%
%   See also TORVAK_EIGS, TORVAK_MODES, TORVAK_PLOT, TORVAK_MODAL,
%   TORVAK_DIRECTION.

% This body runs only when the compiled module is not on the path.
error('torvak_s:notCompiled', ...
      ['torvak_s: das uebersetzte Modul torvak_s.mex fehlt. Bitte das ' ...
       'Projekt bauen und den Ordner build zum Pfad hinzufuegen.']);
