function check_modes(name, nconv, omega, modes, K, M, kr, tol_w, tol_x)
% Compares the eigenpairs returned by torvak_s with those of the full
% reference matrices K, M: nconv pairs, frequencies to the relative tol_w,
% each mode equal up to its sign to tol_x (Euclidean), exact zeros at the
% supported DOFs, unit length.  The model must have well separated
% eigenvalues, so that every mode is defined up to its sign.
  n = rows(K);
  k = nconv;
  if k < 1 || ! isequal(size(omega), [1 k]) || ! isequal(size(modes), [n k])
    error('%s: %d eigenpairs, omega %dx%d, modes %dx%d', name, nconv, ...
          rows(omega), columns(omega), rows(modes), columns(modes));
  end
  [lam, X, lam_next] = ref_eig(K, M, kr, k);
  ratio = [lam(1:end-1) ./ lam(2:end); lam(end) / lam_next];
  if any(ratio > 0.9)
    error('%s: reference eigenvalues too close for this check (ratio %g)', name, max(ratio));
  end
  w_ref = sqrt(lam)';
  err_w = abs(omega - w_ref) ./ w_ref;
  if any(err_w > tol_w)
    error('%s: omega = %s, reference %s (relative error %g)', name, ...
          mat2str(omega, 12), mat2str(w_ref, 12), max(err_w));
  end
  supported = reshape(kr', [], 1) == 1;
  if any(any(modes(supported, :) != 0))
    error('%s: non-zero mode entries at supported DOFs', name);
  end
  for j = 1:k
    x = modes(:, j);
    if abs(norm(x) - 1) > 1e-12
      error('%s: mode %d has length %.15g', name, j, norm(x));
    end
    s = sign(X(:, j)' * x);
    if norm(x - s * X(:, j)) > tol_x
      error('%s: mode %d differs from the reference by %g', name, j, norm(x - s * X(:, j)));
    end
  end
end
