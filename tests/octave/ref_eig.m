function [lam, X, lam_next] = ref_eig(K, M, kr, k)
% The k smallest eigenvalues lam of K x = lam M x with the DOFs marked 1 in
% kr (nnode x ndof) removed, and their modes X over all DOFs: zero rows at
% the supported DOFs, columns of unit Euclidean length.  lam_next is the
% next eigenvalue (Inf if there is none).  M may be singular: the problem is
% solved as the symmetric eigenproblem of R'\M/R with K = R'R.
  free = find(reshape(kr', [], 1) != 1);
  R = chol(K(free, free));
  C = (R' \ M(free, free)) / R;
  [Y, D] = eig((C + C') / 2);
  [mu, p] = sort(diag(D), 'descend');
  Y = Y(:, p);
  mu = mu(mu > 1e-14 * mu(1));        % mu = 0: infinite eigenvalue (massless DOF)
  lam = 1 ./ mu(1:k);
  if numel(mu) > k
    lam_next = 1 / mu(k + 1);
  else
    lam_next = Inf;
  end
  X = zeros(rows(K), k);
  X(free, :) = R \ Y(:, 1:k);
  X ./= sqrt(sum(X .^ 2, 1));
end
