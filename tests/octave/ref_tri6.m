function ke = ref_tri6(P)
% Six-node quadratic triangle for the Laplace operator with unit coefficient,
% one DOF per node: the closed-form integrals of the products of the shape
% function gradients of a straight-sided triangle.  P holds the corners
% 1, 2, 3 (counterclockwise); nodes 4, 5, 6 sit on sides 1-2, 2-3, 3-1.
  e1 = P(3, :) - P(2, :);  e2 = P(1, :) - P(3, :);  e3 = P(2, :) - P(1, :);
  o = (P(2,1) - P(1,1)) * (P(3,2) - P(1,2)) - (P(3,1) - P(1,1)) * (P(2,2) - P(1,2));
  d11 = e1*e1';  d22 = e2*e2';  d33 = e3*e3';
  d12 = e1*e2';  d13 = e1*e3';  d23 = e2*e3';
  ke = zeros(6);
  ke(1,1) = d11 / (2*o);  ke(2,2) = d22 / (2*o);  ke(3,3) = d33 / (2*o);
  ke(1,2) = -d12 / (6*o);  ke(1,3) = -d13 / (6*o);  ke(2,3) = -d23 / (6*o);
  ke(1,4) = 2/3 * d12 / o;  ke(2,4) = ke(1,4);
  ke(2,5) = 2/3 * d23 / o;  ke(3,5) = ke(2,5);
  ke(1,6) = 2/3 * d13 / o;  ke(3,6) = ke(1,6);
  ke(4,4) = 2/3 * (d11 + d22 + d33) / o;  ke(5,5) = ke(4,4);  ke(6,6) = ke(4,4);
  ke(4,5) = 4/3 * d13 / o;
  ke(4,6) = 4/3 * d23 / o;
  ke(5,6) = 4/3 * d12 / o;
  ke = triu(ke) + triu(ke, 1)';
end
