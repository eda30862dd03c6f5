function ke = ref_cst(P, h, E, nu)
% Constant-strain triangle in plane stress, DOFs (ux, uy) per corner:
% ke = h·A·B'·D·B with the constant strain matrix B and the plane-stress
% material matrix D; P holds the three corners as rows.
  x = P(:, 1);  y = P(:, 2);
  A2 = (x(2) - x(1)) * (y(3) - y(1)) - (x(3) - x(1)) * (y(2) - y(1));
  b = [y(2) - y(3), y(3) - y(1), y(1) - y(2)] / A2;
  c = [x(3) - x(2), x(1) - x(3), x(2) - x(1)] / A2;
  B = zeros(3, 6);
  B(1, 1:2:6) = b;
  B(2, 2:2:6) = c;
  B(3, 1:2:6) = c;
  B(3, 2:2:6) = b;
  D = E / (1 - nu^2) * [1 nu 0; nu 1 0; 0 0 (1 - nu) / 2];
  ke = h * abs(A2) / 2 * (B' * D * B);
end
