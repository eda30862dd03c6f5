function ke = ref_quad8(P, h, E, nu)
% Eight-node serendipity quadrilateral in plane stress, DOFs (ux, uy) per
% node, integrated with the 3x3 Gauss rule: sum of w·|det J|·h·B'·D·B.
% Node order in natural coordinates: corners (1,1), (1,-1), (-1,1), (-1,-1),
% then the mid-side nodes of the sides a = 1, a = -1, b = 1, b = -1.
% P holds the eight nodes as rows.
  nat = [1 1; 1 -1; -1 1; -1 -1; 1 0; -1 0; 0 1; 0 -1];
  g = sqrt(0.6) * [-1 0 1];
  w = [5 8 5] / 9;
  D = E / (1 - nu^2) * [1 nu 0; nu 1 0; 0 0 (1 - nu) / 2];
  ke = zeros(16);
  for i = 1:3
    for j = 1:3
      a = g(i);  b = g(j);
      dN = zeros(2, 8);   % rows: d/da, d/db of the shape functions
      for k = 1:8
        ak = nat(k, 1);  bk = nat(k, 2);
        if ak != 0 && bk != 0       % corner: (1+a ak)(1+b bk)(a ak+b bk-1)/4
          dN(:, k) = [ak * (1 + b*bk) * (2*a*ak + b*bk)
                       bk * (1 + a*ak) * (a*ak + 2*b*bk)] / 4;
        elseif ak == 0              % (1-a^2)(1+b bk)/2
          dN(:, k) = [-a * (1 + b*bk); bk * (1 - a^2) / 2];
        else                        % (1+a ak)(1-b^2)/2
          dN(:, k) = [ak * (1 - b^2) / 2; -b * (1 + a*ak)];
        end
      end
      J = dN * P;                   % [dx/da dy/da; dx/db dy/db]
      dxy = J \ dN;                 % rows: d/dx, d/dy
      B = zeros(3, 16);
      B(1, 1:2:16) = dxy(1, :);
      B(2, 2:2:16) = dxy(2, :);
      B(3, 1:2:16) = dxy(2, :);
      B(3, 2:2:16) = dxy(1, :);
      ke += w(i) * w(j) * abs(det(J)) * h * (B' * D * B);
    end
  end
end
