function [ke, me] = ref_frame2d(xa, xb, EI, EA, mu)
% Plane frame member with DOFs (ux, uy, theta) per node: the local stiffness
% (EA/L axially, Hermite bending) and the consistent mass of a member
% (axial mu·L/6·[2 1; 1 2], bending mu·L/420·[156 22L 54 -13L; ...]),
% both turned into global directions by T'·k·T.
  d = xb(:) - xa(:);
  L = norm(d);
  c = d(1) / L;  s = d(2) / L;
  [kb, mb] = ref_beam(L, EI, mu, 0);
  ax = [1 4];  bend = [2 3 5 6];
  kl = zeros(6);  ml = zeros(6);
  kl(ax, ax) = EA / L * [1 -1; -1 1];
  kl(bend, bend) = kb;
  ml(ax, ax) = mu * L / 6 * [2 1; 1 2];
  ml(bend, bend) = mb;
  r = [c s 0; -s c 0; 0 0 1];
  T = blkdiag(r, r);
  ke = T' * kl * T;
  me = T' * ml * T;
end
