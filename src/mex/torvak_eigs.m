% TORVAK_EIGS  Lowest eigenpairs of K*x = lambda*M*x for your own K and M.
%
%   lambda = torvak_eigs(K, M, k)
%   [lambda, V] = torvak_eigs(K, M, k)
%   [lambda, V, info] = torvak_eigs(K, M, k, opts)
%
%   Computes the k smallest eigenvalues lambda and their eigenvectors V of
%   the symmetric generalised problem K*x = lambda*M*x, K positive definite
%   and M positive semi-definite, with the verified solver of torvak_s:
%   shift-invert block Lanczos on the Cholesky factor of K, every returned
%   pair tested by its backward error, and a Sturm sequence check that no
%   eigenvalue below the last returned one is missing. K and M may be
%   sparse or full, for instance a stiffness and a mass matrix you
%   assembled yourself, or info.K and info.M of torvak_s with the supported
%   DOFs removed. It is the counterpart of eigs(K, M, k, 'sm') for this
%   class of problems. With the option free K may be singular (see FREE),
%   with range the pairs of a window come back (see RANGE).
%
%   INPUTS
%
%   K      n x n, real, symmetric, positive definite (semi-definite with
%          opts.free); sparse or full, of class double, single, an integer
%          class or logical (converted to double). A sparse input is read
%          as it is, never made full.
%   M      n x n, real, symmetric, positive semi-definite (no diagonal
%          entry below zero); sparse or full as K. A singular M (DOFs
%          without mass, or of low rank) has fewer finite eigenvalues than
%          n: only those come back.
%   k      number of wanted eigenpairs, a whole number >= 0. At most n
%          pairs exist, and at most as many finite ones as M has rows with
%          a positive diagonal: a larger k returns what exists, with the
%          warning torvak_eigs:fewerModes.
%   opts   optional 1 x 1 struct as the last input, see OPTIONS.
%
%   Symmetric means: K(i,j) and K(j,i) differ by at most 1e-12 times the
%   largest magnitude in K (the same for M), which admits the rounding of a
%   product such as A'*D*A. The solver then reads the upper triangle only.
%   Entries that are zero are left out, so a full matrix and sparse() of it
%   give the same bits.
%
%   OUTPUTS
%
%   lambda  nconv x 1, the eigenvalues found, ascending; nconv <= k.
%   V       n x nconv, column j the eigenvector of lambda(j): of unit
%           length (default) or with V(:,j)'*M*V(:,j) = 1 (opts.normalise =
%           'mass'). Its sign is the solver's.
%   info    struct of how the call went:
%     status          'converged'      every returned pair settled
%                     'pass_limit'     opts.maxit block steps stopped the
%                                      solver; the settled pairs return
%                     'not_positive_definite'  the factorisation refused
%                                      K (see row and pivot); no pairs
%                     'no_memory'      K's factor or the solver's arrays
%                                      could not be held; no pairs
%                     'vectors_lost'   M vanished on every start vector
%                                      (M zero); no pairs
%                     'no_vectors'     k was 0
%                     'rejected'       no computed pair passed its
%                                      residual test (M singular or not
%                                      positive semi-definite?)
%                     'sturm_mismatch' the Sturm count finds more
%                                      eigenvalues below its shift than
%                                      were found: one is missing
%                     'sturm_surplus'  the count finds fewer: a returned
%                                      pair is no eigenvalue of its own
%                                      there (found twice?)
%                     'sturm_unchecked'  no count could be made (pivots
%                                      too small); the pairs hold
%                     'overflow'       the solver's numbers left the
%                                      range of doubles (K or M scaled
%                                      over very many decades); no pairs
%                     'interrupted'    never returned: Ctrl-C ends the
%                                      call in an error
%     n               the order of K
%     storage         'sparse' or 'band': how K and M were held (see
%                     opts.storage)
%     factor_entries  entries of the factor of K: the count of CHOLMOD's
%                     analysis for sparse storage, n*hbw for the band
%     sturm           the number of eigenvalues below a shift just above
%                     the last returned one, by the Sturm count ([] when
%                     none was made); equal to nconv when none is missing.
%                     With opts.range the 1 x 2 row [count below wlo^2,
%                     count below whi^2] (see RANGE), -1 for a count not
%                     made, [] when neither was
%     residual        nconv x 1, the backward error of each pair,
%                     norm(K*x - lambda*M*x) / ((norm(K,1) +
%                     lambda*norm(M,1)) * norm(x)); each at most opts.tol
%     passes          the block steps of the solver, negative when
%                     opts.maxit stopped it; 0 when it did not run
%     solve_seconds   wall-clock time of the solver
%     threads         the threads the solver ran with (0 when it did not
%                     run)
%     row, pivot      for 'not_positive_definite' only (else []): the row
%                     of K (1-based) whose pivot the factorisation refused
%                     and that pivot (zero or negative, or tiny against the
%                     earlier ones). With sparse storage this is the first
%                     row of CHOLMOD's fill-reducing order that fails,
%                     which may be another row of the same singular part
%                     than the band reports.
%     rigid           (opts.free only, else []) the number of eigenvalues
%                     below 1e-12*norm(K,1)/norm(M,1), by a Sturm count:
%                     the zero ones (see FREE); [] when no count was made
%     shift           (opts.free and opts.range only, else []) 1 x m, the
%                     shifts sigma of the factorisations K - sigma*M the
%                     solver worked with, in the order used (at most 64
%                     listed)
%
%   A failing analysis is not an error: a K that is not positive definite,
%   or too little memory for the factor, returns nconv = 0 with the
%   warning torvak_eigs:noModes and info.status; wrong arguments stop the
%   call with an error (see ERRORS AND WARNINGS).
%
%   OPTIONS
%
%   A 1 x 1 struct as the last input, each field optional; an empty value
%   ([] or '') keeps the default. Field names are case-sensitive, the text
%   values are not; an unknown field is an error.
%
%   tol        residual bound of the pairs, 1e-14 ... 1e-2 (default 1e-8):
%              a pair is returned when its backward error (info.residual)
%              is at most tol; the eigenvalues then come out far more
%              accurately, about tol^2 relative.
%   maxit      limit of the solver's block steps, a whole number 1 ...
%              2147483646 (default 10000).
%   threads    threads of the solver, a whole number 1 ... 256, at most the
%              cores the process may use (info.threads tells the count
%              used). Default: automatic. The results are the same bits
%              for every value.
%   storage    'auto' (default): 'sparse' where the module is built with
%              SuiteSparse's CHOLMOD, else 'band'; 'sparse': K and M in
%              compressed columns on the union of their patterns, ordered
%              by CHOLMOD (minimum degree or nested dissection, whichever
%              fills less), K factorised as L*D*L' on the supernodes of
%              CHOLMOD's analysis and the Sturm count the same
%              factorisation of K - sigma*M (an error in a module built
%              without CHOLMOD);
%              'band': band storage of the half bandwidth of the pattern in
%              your numbering, for matrices of small bandwidth. The two
%              agree to rounding (about 1e-10 relative and better).
%   normalise  'length' (default): eigenvectors of unit length; 'mass':
%              scaled to x'*M*x = 1.
%   free       false (default) or true (also 0 or 1): K may be positive
%              semi-definite, the zero eigenvalues come back first (see
%              FREE).
%   range      [wlo whi] (a 1 x 2 or 2 x 1 real vector): every pair with
%              wlo^2 <= lambda <= whi^2, at most k of them, the smallest
%              (see RANGE); wlo finite and >= 0, whi > wlo, whi may be
%              Inf. The ends bound sqrt(lambda), as range of torvak_s
%              bounds omega: rad/s for a stiffness and a mass matrix.
%
%   FREE
%
%   With free = true the solver factorises K - sigma*M at negative shifts
%   of its own (-1e-10*norm(K,1)/norm(M,1) for the zero eigenvalues, then
%   minus half the first other one) instead of K, and returns the
%   k smallest pairs, those of lambda = 0 (the rigid-body modes of a
%   structure without supports) first, every lambda >= 0. An eigenvalue
%   below 1e-12*norm(K,1)/norm(M,1) counts as zero: info.rigid is their
%   number, by a Sturm count, and the solver finds them in a run of their
%   own, so that the others keep their accuracy. A zero eigenvalue that
%   the model should not have (a mechanism) is counted the same way: look
%   at info.rigid and the first columns of V. A K that is not positive
%   semi-definite, or a row where K and M are both zero, is refused with
%   its own torvak_eigs:noModes text.
%
%   RANGE
%
%   With range = [wlo whi] the solver counts the eigenvalues below wlo^2
%   and below whi^2 by Sturm counts and returns those between, at most k
%   of them (the smallest, with the warning torvak_eigs:rangeCapped when
%   the window holds more); info.sturm = [count below wlo^2, count below
%   whi^2] proves that none is missing. With whi = Inf the k smallest from
%   wlo^2 up come back and the second count is that of the last check,
%   just above them. A wide window is cut into slices of about 40
%   eigenvalues by further counts, each solved at a shift of its own and
%   proved by its own counts; info.shift lists the shifts. With free =
%   true, wlo = 0 includes the zero eigenvalues, and so does any wlo^2 up
%   to 1e-12*norm(K,1)/norm(M,1), below which an eigenvalue counts as
%   zero. An empty window returns no pair and no warning.
%
%   ERRORS AND WARNINGS
%
%   Errors, with their identifiers (the texts are German):
%
%   torvak_eigs:nargout      more than three outputs.
%   torvak_eigs:nargin       not three inputs K, M, k (besides opts).
%   torvak_eigs:notNumeric   K, M or k not numeric or logical, or complex
%                            with an imaginary part that is not all zero.
%   torvak_eigs:size         K not square or empty; M not of K's size; an
%                            order beyond 2147483647.
%   torvak_eigs:value        k not a whole number >= 0 (or not 1 x 1); NaN
%                            or Inf in K or M; a diagonal entry of M below
%                            zero (M is then not positive semi-definite).
%   torvak_eigs:notSymmetric K or M not symmetric within the tolerance
%                            above; the text names the first pair found.
%   torvak_eigs:options      an unknown field or an invalid value of opts
%                            (a range that is no window [wlo whi] has a
%                            message of its own), or storage 'sparse'
%                            without CHOLMOD.
%   torvak_eigs:noMemory     the inputs or the results do not fit in
%                            memory.
%   torvak_eigs:interrupted  the call was stopped with Ctrl-C; everything
%                            it held is released.
%
%   Warnings, when fewer pairs than k come back, or fewer than a window
%   holds; warning('off', id) silences each:
%
%   torvak_eigs:noModes      none came back: K refused (its row and pivot,
%                            and that free = true takes a singular K; with
%                            free, K - sigma*M refused: K not positive
%                            semi-definite, or K and M sharing a null
%                            direction), no memory, M zero, every pair
%                            rejected, or the step limit reached first.
%                            With range the pairs wanted are those in the
%                            window, at most k.
%   torvak_eigs:passLimit    opts.maxit stopped the solver with some pairs
%                            settled.
%   torvak_eigs:fewerModes   k above the order n, or above the rows of M
%                            with a positive diagonal; pairs dropped by
%                            their residual test or as repeats; or fewer
%                            pairs because M is singular (an M of rank r
%                            has at most r finite eigenvalues).
%   torvak_eigs:sturm        the Sturm count does not match the pairs found
%                            ('sturm_mismatch', 'sturm_surplus',
%                            'sturm_unchecked').
%   torvak_eigs:rangeCapped  the window of opts.range held more than k
%                            pairs (the text gives how many, for whi = Inf
%                            only that there are more): the k smallest of
%                            them came back.
%
%   CTRL-C, THREADS AND BITS
%
%   Ctrl-C stops a running call within a fraction of a second: the solver
%   looks for it at every block step, in its products and solves, during
%   the factorisations of K and of K - sigma*M (after every supernode with
%   sparse storage) and in the Sturm count. The checks of the inputs (one
%   pass over their entries, or over the n^2 entries of a full input) and
%   CHOLMOD's ordering run without a question: Ctrl-C waits for them. An
%   interrupted call ends in the error torvak_eigs:interrupted.
%
%   The results are the same bits for every threads value and every call
%   with the same inputs: the factorisations, products and solves are the
%   module's own loops, each sum in a fixed order (CHOLMOD only orders and
%   analyses). They depend on the host's LAPACK only through its solution
%   of the small projected problem (the steps of dsytrd, dstemr and
%   dormtr): a LAPACK on a BLAS with threads of its own may change the
%   last bits there, and so of the results.
%
%   EXAMPLE
%
%     % A fixed-free string of 200 elements: K tridiagonal, M lumped.
%     n = 200;  h = 1 / n;
%     e = ones(n, 1);
%     K = spdiags([-e 2*e -e], -1:1, n, n) / h;  K(n, n) = 1 / h;
%     M = speye(n) * h;  M(n, n) = h / 2;
%     [lambda, V, info] = torvak_eigs(K, M, 5);
%     sqrt(lambda') / pi   % close to 0.5 1.5 2.5 3.5 4.5
%     info.sturm           % 5: no eigenvalue below the fifth is missing
%
%     % The modes of a model of torvak_s on its free DOFs, mass-normalised:
%     % [nconv, omega, modes, info] = torvak_s(...);  free = ...;
%     % [lambda, V] = torvak_eigs(info.K(free, free), info.M(free, free), 10, ...
%     %                           struct('normalise', 'mass'));
%
%   See also TORVAK_S, EIGS.

% This body runs only when the compiled module is not on the path.
error('torvak_eigs:notCompiled', ...
      ['torvak_eigs: das uebersetzte Modul torvak_eigs.mex fehlt. Bitte das ' ...
       'Projekt bauen und den Ordner build zum Pfad hinzufuegen.']);
