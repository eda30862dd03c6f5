function [K, M] = bench_assemble(nnode, ndof, km, element, mk)
% Sparse system stiffness K and mass M of order nnode*ndof, assembled from
% triplets independently of torvak_s.  element(e) returns the stiffness and
% mass ([] for none) of element e, DOFs node by node in the order of
% km(e, :).  The nodal masses mk (nnode x ndof, [] for none) go onto the
% diagonal of M.
  n = nnode * ndof;
  ne = rows(km);
  d = (km(1, :) - 1) * ndof + (1:ndof)';
  nd = numel(d);
  [I, J] = ndgrid(1:nd, 1:nd);
  ri = zeros(nd * nd, ne);  ci = ri;  kv = ri;  mv = ri;
  for e = 1:ne
    [ke, me] = element(e);
    d = reshape((km(e, :) - 1) * ndof + (1:ndof)', [], 1);
    ri(:, e) = d(I(:));
    ci(:, e) = d(J(:));
    kv(:, e) = ke(:);
    if ! isempty(me)
      mv(:, e) = me(:);
    end
  end
  K = sparse(ri(:), ci(:), kv(:), n, n);
  M = sparse(ri(:), ci(:), mv(:), n, n);
  if ! isempty(mk)
    M += spdiags(reshape(mk', [], 1), 0, n, n);
  end
  K = (K + K') / 2;
  M = (M + M') / 2;
end
