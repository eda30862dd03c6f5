function [K, M] = ref_assemble(nnode, ndof, km, element, mk, sc)
% Full system stiffness K and mass M of order nnode·ndof.  element(e) returns
% the stiffness and mass ([] for none) of element e with its DOFs node by
% node in the order of km(e, :).  The nodal masses mk and springs sc
% (nnode x ndof, [] for none) go onto the diagonals.
  n = nnode * ndof;
  K = zeros(n);  M = zeros(n);
  for e = 1:rows(km)
    [ke, me] = element(e);
    d = reshape((km(e, :) - 1) * ndof + (1:ndof)', [], 1);
    K(d, d) += ke;
    if ! isempty(me)
      M(d, d) += me;
    end
  end
  if ! isempty(mk)
    M += diag(reshape(mk', [], 1));
  end
  if ! isempty(sc)
    K += diag(reshape(sc', [], 1));
  end
end
