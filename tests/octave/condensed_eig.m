function lambda = condensed_eig(args)
% The finite eigenvalues, ascending, of the model of the call torvak_s(neig,
% args{:}) (matrix form: xy, km, ep, kr, mk) whose M is diagonal: K x =
% lambda M x with M zero at the DOFs z has the finite eigenvalues of
% (Kmm - Kmz Kzz^-1 Kzm) x_m = lambda Mmm x_m (static condensation). K and M
% come from info as the module assembles them.
  opts = struct('report', false);
  [~, ~, ~, ~, info] = evalc('torvak_s(1, args{:}, opts)');
  kr = args{4};
  free = find(reshape(kr', [], 1) != 1);
  K = full(info.K(free, free));  M = full(info.M(free, free));
  if nnz(M - diag(diag(M)))
    error('condensed_eig: M is not diagonal');
  end
  m = find(diag(M) > 0);  z = find(diag(M) <= 0);
  Kc = K(m, m) - K(m, z) * (K(z, z) \ K(z, m));
  lambda = sort(eig((Kc + Kc') / 2, M(m, m)));
end
