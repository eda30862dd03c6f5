function [ke, me] = ref_beam(L, EI, mu, kf)
% Bending beam with DOFs (w, theta) per node: cubic Hermite stiffness
% EI/L^3·[...], plus an elastic foundation of modulus kf and a consistent
% mass of mu per unit length, both (kf or mu)·L/420·[156 22L 54 -13L; ...].
  b = EI / L^3 * [ 12,    6*L,   -12,    6*L
                  6*L, 4*L^2,  -6*L, 2*L^2
                  -12,   -6*L,    12,   -6*L
                  6*L, 2*L^2,  -6*L, 4*L^2];
  c = L / 420 * [  156,   22*L,    54,  -13*L
                  22*L,  4*L^2,  13*L, -3*L^2
                    54,   13*L,   156,  -22*L
                 -13*L, -3*L^2, -22*L,  4*L^2];
  ke = b + kf * c;
  me = mu * c;
end
