% A cantilever of 20 beam elements with consistent mass (type 10015) against
% Euler-Bernoulli theory: omega_i = (beta_i·L)^2·sqrt(EI/(mu·L^4)), and the
% mode shapes w = cosh(bx) - cos(bx) - s·(sinh(bx) - sin(bx)) with the
% rotations dw/dx, sampled at the nodes.
L = 2;  EI = 3;  mu = 1.5;  ne = 20;
xy = linspace(0, L, ne + 1)';
km = [(1:ne)', (2:ne + 1)'];
ep = repmat([EI mu], ne, 1);
kr = zeros(ne + 1, 2);  kr(1, :) = 1;          % clamped at x = 0

[nconv, omega, modes] = run_torvak(3, xy, km, ep, kr);

betaL = [1.875104, 4.694091, 7.854757];
w_ref = betaL .^ 2 * sqrt(EI / (mu * L^4));
% 20 cubic elements resolve the first mode far better than the third
tol_w = [1e-5, 1e-3, 1e-3];
tol_x = [1e-6, 1e-5, 1e-4];                    % Euclidean, modes of unit length
if nconv != 3 || ! isequal(size(omega), [1 3]) || ! isequal(size(modes), [2 * (ne + 1), 3])
  error('cantilever: nconv = %d, omega %dx%d, modes %dx%d', nconv, size(omega), size(modes));
end
err_w = abs(omega - w_ref) ./ w_ref;
if any(err_w > tol_w)
  error('cantilever: omega = %s, theory %s, relative errors %s', ...
        mat2str(omega, 10), mat2str(w_ref, 10), mat2str(err_w, 3));
end
for i = 1:3
  b = betaL(i) / L;
  s = (cosh(betaL(i)) + cos(betaL(i))) / (sinh(betaL(i)) + sin(betaL(i)));
  x = b * xy;
  w = cosh(x) - cos(x) - s * (sinh(x) - sin(x));
  t = b * (sinh(x) + sin(x) - s * (cosh(x) - cos(x)));
  x_ref = reshape([w t]', [], 1);
  x_ref /= norm(x_ref);
  x_ref *= sign(x_ref' * modes(:, i));
  if norm(modes(:, i) - x_ref) > tol_x(i)
    error('cantilever: mode %d differs from theory by %g (tolerance %g)', ...
          i, norm(modes(:, i) - x_ref), tol_x(i));
  end
end
printf('cantilever: omega = %s, theory %s, relative errors %s\n', ...
       mat2str(omega, 8), mat2str(w_ref, 8), mat2str(err_w, 2));
