object A: TA
  N = 2147483648
end
