% The progress report of a call, captured with evalc and compared line by
% line with the expected text: complete for a successful analysis, cut off
% after the last step reached for a failing one.  Durations are masked.
1;

function lines = steps_to_solution(n, hbw)
  % the lines printed up to the start of the eigen solution
  lines = {'Matrizen des Allgemeinen symmetrischen Eigenwertptoblems:'
           ['Zeilen/Spalten-Anzahl    n =' sprintf('%6d', n)]
           ['Halbe Bandweite:       hbw =' sprintf('%6d', hbw)]
           ''
           'Aufbau der Matrizen K und M ...'
           'Aufbau der Matrizen K und M:<time> Sekunden'
           ''
           'Loesen des Matrizeneigenwertproblems    ...'};
end

function lines = complete(n, hbw, iterations)
  lines = [steps_to_solution(n, hbw)
           {'Loesen des Matrizeneigenwertproblems   :<time> Sekunden'
            ['Anzahl der Gram-Schmidt-Iterationen:   :' sprintf('%6d', iterations) ' Iterationen']
            ''}];
end

% The plane bar: node 1 held, node 2 free in x only.  n = 2 nodes · 2 DOFs,
% hbw = 2·(2 − 1 + 1).  One free DOF: the first pass starts from a vector
% that is not M-normalised, the second gives the eigenvalue, the third
% confirms it, so 3 passes.
bar = {[0 0; 2 0], [1 2], 8, [1 1; 0 1], [0 0; 0.5 0]};

% A chain of three unit masses between four unit springs (bars of length 1
% and EA = 1 along x, only ux of nodes 2 to 4 free): asking for four
% eigenpairs of an order-3 problem, the surplus vector never settles and the
% iteration stops one pass after its limit of 10000.
chain = {[(0:4)', zeros(5, 1)], [1 2; 2 3; 3 4; 4 5], ones(4, 1), ...
         [1 1; 0 1; 0 1; 0 1; 1 1], [0 0; 1 0; 1 0; 1 0; 0 0]};

cases = {
  'single bar',                    [{1}, bar],                      complete(4, 4, 3)
  'four eigenpairs of order 3',    [{4}, chain],                    complete(10, 4, 9)
  'mechanism (bar swings freely)', {1, [0 0; 2 0], [1 2], 8, [1 1; 0 0], [0 0; 0.5 0.5]}, ...
                                   steps_to_solution(4, 4)
  'neig = 0',                      [{0}, bar],                      steps_to_solution(4, 4)
};

% Calls that find fewer pairs than asked also raise warnings; they go to the
% host's warning channel, which evalc captures as well, so they are silenced
% here to leave the report alone.
state = warning('off', 'all');
for i = 1:rows(cases)
  report = evalc('[nconv, omega] = torvak_s(cases{i, 2}{:});');
  check_report(cases{i, 1}, report, cases{i, 3});
end
warning(state);
printf('report: %d reports as expected\n', rows(cases));
