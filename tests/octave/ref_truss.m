function ke = ref_truss(xa, xb, EA)
% Stiffness of a truss bar in global directions, plane or space:
% (EA/L)·[e·e', -e·e'; -e·e', e·e'] with e the unit vector from node a to b.
  d = xb(:) - xa(:);
  L = norm(d);
  e = d / L;
  B = EA / L * (e * e');
  ke = [B, -B; -B, B];
end
