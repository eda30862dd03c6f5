function ke = ref_frame3d(xa, xb, E, G, Iy, Iz, It, A)
% Space frame member with DOFs (ux, uy, uz, rx, ry, rz) per node: local
% stiffness (axial EA/L, torsion GIt/L, bending with EIz in the local x-y
% plane and EIy in the local x-z plane) turned into global directions by
% T'·k·T.  Local axes: x along the member; y horizontal (global z × x,
% normalised), or global y when the member is vertical (horizontal
% projection below 1e-7); z = x × y.
  d = xb(:)' - xa(:)';
  L = norm(d);
  ex = d / L;
  D = hypot(ex(1), ex(2));
  if D >= 1e-7
    ey = [-ex(2), ex(1), 0] / D;
  else
    ey = [0 1 0];
  end
  ez = cross(ex, ey);
  R = [ex; ey; ez];
  kl = zeros(12);
  kl([1 7], [1 7]) = E * A / L * [1 -1; -1 1];
  kl([4 10], [4 10]) = G * It / L * [1 -1; -1 1];
  % deflection v with rotation rz (positive rz turns x towards y)
  kl([2 6 8 12], [2 6 8 12]) = E * Iz / L^3 * ...
      [ 12,    6*L,  -12,    6*L
       6*L, 4*L^2, -6*L, 2*L^2
       -12,   -6*L,   12,   -6*L
       6*L, 2*L^2, -6*L, 4*L^2];
  % deflection w with rotation ry (positive ry turns z towards x)
  kl([3 5 9 11], [3 5 9 11]) = E * Iy / L^3 * ...
      [  12,   -6*L,  -12,   -6*L
       -6*L,  4*L^2,  6*L,  2*L^2
        -12,    6*L,   12,    6*L
       -6*L,  2*L^2,  6*L,  4*L^2];
  T = kron(eye(4), R);
  ke = T' * kl * T;
end
